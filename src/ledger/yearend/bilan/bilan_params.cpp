// The balance-sheet parameter file: where it is, and its lines into rubrics and ranges.
//
// Line layout (columns from 1; a line may stop early, the missing columns read as blanks):
//    1-10  rubric code            11-62  label, DOS character set   63  rubric sense
//   64-73  low bound              74-83  high bound                 84  sense filter (blank: L)
//      85  detail marker "*"     86-145  range title
#include <algorithm>

#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

constexpr std::size_t kCode = 0, kCodeLen = 10, kLibelle = 10, kLibelleLen = 52, kSens = 62,
                      kBas = 63, kHaut = 73, kBorneLen = 10, kFiltre = 83, kDetail = 84,
                      kTitre = 85, kTitreLen = 60;

// Columns [from, from + n) of a line, blank-padded when the line stops early.
std::string Colonnes(const std::string& ligne, std::size_t from, std::size_t n) {
  return FitLeft(std::string_view(ligne).substr(std::min(from, ligne.size())), n);
}

char Colonne(const std::string& ligne, std::size_t at) {
  return at < ligne.size() ? ligne[at] : ' ';
}

bool Blanc(const std::string& ligne, std::size_t n) {
  return KyNbCh::FRD(std::string_view(ligne).substr(0, std::min(n, ligne.size()))).empty();
}

}  // namespace

PlageBilan DecLigneBil(const std::string& ligne) {
  PlageBilan p;
  p.bas = std::string(KyNbCh::FRD(Colonnes(ligne, kBas, kBorneLen)));
  p.haut = std::string(KyNbCh::FRD(Colonnes(ligne, kHaut, kBorneLen)));
  p.filtre = Colonne(ligne, kFiltre);
  if (p.filtre == ' ') p.filtre = 'L';
  p.detail = Colonne(ligne, kDetail);
  p.titre = Colonnes(ligne, kTitre, kTitreLen);
  return p;
}

ParametresBilan LitParametresBilan(const std::vector<std::string>& lignes) {
  ParametresBilan p;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const std::string& ligne = lignes[i];
    const auto numero = static_cast<std::int32_t>(i + 1);
    if (!ligne.empty() && ligne[0] == '.') break;
    if (Blanc(ligne, kDetail + 1)) {
      // Blank up to the detail marker: no bound, no filter. Taken as a range it would add
      // every account of the chart to the rubric above.
      p.anomalies.push_back("Ligne " + std::to_string(numero) +
                            " du Fichier Paramètre du Bilan Vide : Ignorée"_cp);
      continue;
    }
    PlageBilan plage = DecLigneBil(ligne);
    plage.ligne = numero;
    if (!Blanc(ligne, kSens + 1) || p.rubriques.empty()) {
      RubriqueBilan r;
      r.code = Colonnes(ligne, kCode, kCodeLen);
      r.libelle =
          std::string(KyNbCh::FRD(KyNbCh::AsciiAnsi(Colonnes(ligne, kLibelle, kLibelleLen))));
      r.sens = Colonne(ligne, kSens);
      r.ligne = numero;
      p.rubriques.push_back(std::move(r));
    }
    p.rubriques.back().plages.push_back(std::move(plage));
  }
  return p;
}

bool CheminParametresBilan(const std::string& FICPARBIL, std::string& chemin,
                           std::string& message) {
  const std::string nom(KyNbCh::FRD(FICPARBIL));
  chemin.clear();
  if (nom.empty()) {
    message = "Fichier Paramètre du Bilan non Renseigné dans les Paramètres CG"_cp;
    return false;
  }
  // A name only: the file is looked for in two folders and nowhere else.
  const bool controle = std::any_of(nom.begin(), nom.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == '/' || c == '\\';
  });
  if (controle || nom == "." || nom == "..") {
    message = "Nom du Fichier Paramètre du Bilan Incorrect : "_cp + nom;
    return false;
  }
  KyDec kd;
  RecordFileService rf;
  for (const std::string& dossier : {kd.DirFich(), kd.DirFichSyst()}) {
    if (!dossier.empty() && rf.ExisteFichier(dossier + nom)) {
      chemin = dossier + nom;
      return true;
    }
  }
  message = "Fichier Paramètre du Bilan "_cp + nom + " Introuvable";
  return false;
}

ParametresBilan LitFichierParametresBilan(const std::string& chemin) {
  RecordFileService rf;
  std::vector<std::string> lignes;
  const std::int16_t c = rf.OuvSeqI(chemin);
  if (c != 0) {
    while (!rf.FinFichSeq(c)) {
      std::string l;
      rf.LireFichSeq(c, l);
      const bool fin = !l.empty() && l[0] == '.';
      lignes.push_back(std::move(l));
      if (fin) break;
    }
    rf.CloDonnee(c);
  }
  ParametresBilan p = LitParametresBilan(lignes);
  SystemFileService sfs;
  for (const std::string& a : p.anomalies) sfs.Anomalie(a, "LECTBIL", true);
  return p;
}

}  // namespace ky
