// The address file AdrGc.Dat: its reading, its import into the account addresses and the chart,
// and the menu program IntAdr·.
#include "ledger/interface/imports/adresses.h"

#include <filesystem>
#include <iterator>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/paths.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/markup.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitre = "INTEGRATION DANS LE FICHIER ADRESSE DE COMPTA KY";
constexpr const char* kEtiquette = "INTADR";
constexpr std::size_t kLongueurLigne = 266;
constexpr std::size_t kLargeurAdresse = 30;  // every text field of an address record
// Where each address line of the file starts, and its width there.
constexpr std::array<std::pair<std::size_t, std::size_t>, 5> kColonnesAdresse{
    {{51, 40}, {91, 40}, {131, 40}, {171, 36}, {207, 30}}};

// Columns pos (from 1) and width of a line, blanks beyond its end, cut to `garde`, into `r`.
void Colonne(std::string& r, std::string_view ligne, std::size_t pos, std::size_t largeur,
             std::size_t garde) {
  const std::size_t n = std::min(largeur, garde);
  r.assign(n, ' ');
  if (pos - 1 < ligne.size()) {
    const std::string_view t = ligne.substr(pos - 1, n);
    r.replace(0, t.size(), t);
  }
}

// Empty once its trailing blanks and control characters are removed.
bool Vide(std::string_view t) {
  for (const char c : t) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

void Note(std::vector<IntegErreur>& liste, std::int32_t& nb, std::int32_t n, std::string_view texte,
          const std::string& message, const std::string& valeur) {
  ++nb;
  if (liste.size() >= kErreursGardees) return;
  IntegErreur e;
  e.ligne = n;
  e.message = message;
  e.valeur = valeur;
  std::string t(texte.substr(0, kLongueurLigne));
  for (char& c : t) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  }
  e.texte = TrimEnd(t);
  liste.push_back(std::move(e));
}

// A UTF-8 line that DecodeLigneImport accepted, in CP1252 one character for one: every character
// CP1252 holds as its own byte (an address keeps its "ô" and "À"), any other as the imports
// read it (its letter without accent, or "?"), so that the columns stay where they are.
void EnCp1252(std::string_view ligne, std::string& texte) {
  texte.clear();
  std::string un, defaut, valeur;
  for (std::size_t i = 0; i < ligne.size();) {
    char32_t cp = 0;
    const std::size_t len =
        std::max<std::size_t>(DecodeUtf8(ligne.data() + i, ligne.size() - i, cp), 1);
    if (const int b = Cp1252FromUnicode(cp); b >= 0) {
      texte += static_cast<char>(b);
    } else if (DecodeLigneImport(ligne.substr(i, len), EncodageImport::Utf8, un, defaut, valeur)) {
      texte += un;  // nothing for a byte order mark
    }
    i += len;
  }
}

// The record's key in the address index: the account, then the address code "1".
std::string CleAdresse1(const std::string& compte) {
  return FitLeft(compte, CgLargeur::NCADR) + FitLeft("1", CgLargeur::CODADR);
}

// Record number of `cle` in the primary index `i`; 0 when it is not there.
std::int32_t Numero(CgData& d, CgIndex i, const std::string& cle) {
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(d.NBa(i), cle, e, st);
  return st == 0 ? e : 0;
}

// Address 1 of the line: replaced when the account has one (true), else created.
bool EcritAdresse(CgData& d, const LigneAdresse& l) {
  CgBuffers& b = d.buf;
  const std::int32_t e = Numero(d, CgIndex::Adrpc, CleAdresse1(l.compte));
  auto remplit = [&] {
    b.NCADR.Pose(l.compte);
    b.CODADR.Pose("1");
    b.CRSOC.Pose(l.raisonSociale);
    b.CADR1.Pose(l.lignes[0]);
    b.CADR2.Pose(l.lignes[1]);
    b.CADR3.Pose(l.lignes[2]);
    b.CADR4.Pose(l.lignes[3]);
    b.CADR5.Pose(l.lignes[4]);
    b.CADR6.Pose("");
    b.CADR7.Pose("");
  };
  if (e == 0) {
    d.Blank(CgFile::Adrpc);
    remplit();
    d.Cree(CgFile::Adrpc);
    return false;
  }
  // The same key: the record is rewritten where it stands, and only when it changes, so that a
  // second run of the same file writes nothing.
  d.Lire(CgFile::Adrpc, e);
  const std::string avant = d.RecordOf(CgFile::Adrpc);
  remplit();
  if (d.RecordOf(CgFile::Adrpc) != avant) d.ModifieEnPlace(CgFile::Adrpc, e);
  return true;
}

}  // namespace

LectureAdresses LitAdressesTexte(std::string_view contenu,
                                 const std::function<void(const LigneAdresse&)>& adresse) {
  LectureAdresses r;
  const EncodageImport lu = EncodageTexte(contenu);
  r.utf8 = lu == EncodageImport::Utf8;
  // A file mixing UTF-8 and other bytes: each line holding such a byte is refused.
  const EncodageImport enc = r.utf8 || lu == EncodageImport::Mele ? lu : EncodageImport::Cp1252;
  std::string texte, defaut, valeur;
  LigneAdresse l;
  r.lignes = imports::ChaqueLigneImport(contenu, [&](std::string_view brute, std::int32_t n) {
    if (!DecodeLigneImport(brute, enc, texte, defaut, valeur)) {
      Note(r.erreurs, r.nbErreurs, n, brute, defaut, valeur);
      return true;
    }
    if (r.utf8) EnCp1252(brute, texte);
    // A tabulation has no place in fixed columns: it would shift them, or go into a key.
    if (const std::size_t t = texte.find('\t'); t != std::string::npos) {
      Note(r.erreurs, r.nbErreurs, n, brute, "Caractère de Contrôle dans la Ligne"_cp,
           "Tabulation en Position " + std::to_string(t + 1));
      return true;
    }
    if (Vide(texte)) return true;
    l.ligne = n;
    Colonne(l.compte, texte, 1, 10, 10);
    Colonne(l.raisonSociale, texte, 11, 40, kLargeurAdresse);
    for (std::size_t i = 0; i < l.lignes.size(); ++i) {
      Colonne(l.lignes[i], texte, kColonnesAdresse[i].first, kColonnesAdresse[i].second,
              kLargeurAdresse);
    }
    Colonne(l.nom, texte, 237, 30, 30);
    l.nomPresent = !Vide(l.nom);
    if (Vide(l.compte)) {
      Note(r.ignorees, r.nbIgnorees, n, texte, "Numéro de Compte Absent, Ligne Ignorée"_cp,
           TrimEnd(l.raisonSociale));
      return true;
    }
    ++r.adresses;
    if (adresse) adresse(l);
    return true;
  });
  return r;
}

std::string CheminAdrGc(const ContexteEntreprise& e) {
  const std::string chemin = e.dossier + e.code + "AdrGc.Dat";
  // The name on the disk in whatever case it was written.
  const std::string disque = records::Resolve(NomDisque(chemin));
  std::error_code ec;
  if (fs::is_regular_file(disque, ec)) return NomSysteme(disque);
  return chemin;
}

AdressesResultat ImporteAdresses(CgData& d, const std::string& chemin, bool creation,
                                 const std::function<bool(bool& creation)>& question) {
  AdressesResultat r;
  std::string contenu;
  {
    const std::string disque = records::Resolve(NomDisque(chemin));
    // Never read through a link planted at the name: its target is not the company's file.
    const int err = ReadRegularFile(disque, contenu);
    if (err != 0) {
      const std::string refus = RefusedFileText(disque, err);
      r.message = !refus.empty() ? refus + ". Rien n'a été modifié."_cp
                  : err == ENOENT
                      ? "Le Fichier @"_cp + chemin + "@ est Introuvable. Rien n'a été modifié."_cp
                      : "Le Fichier @"_cp + chemin + "@ est Illisible. Rien n'a été modifié."_cp;
      return r;
    }
  }
  SystemFileService sfs;
  // The whole file checked before anything changes.
  r.lecture = LitAdressesTexte(contenu);
  for (const std::vector<IntegErreur>* l : {&r.lecture.erreurs, &r.lecture.ignorees}) {
    for (const IntegErreur& e : *l) sfs.Anomalie(e.Texte(), kEtiquette, false);
  }
  if (!r.lecture.Acceptee()) {
    r.etat = AdressesResultat::Refusee;
    r.message = std::to_string(r.lecture.nbErreurs) + " Ligne(s) Erronée(s) dans le Fichier "_cp +
                chemin + " : Rien n'a été modifié."_cp;
    return r;
  }
  if (question && !question(creation)) {
    r.etat = AdressesResultat::Abandonnee;
    return r;
  }

  CgBuffers& b = d.buf;
  CgDisplay& ecran = CgEcran();
  const bool gestionAna = CgInterrupteurs().GestionAna;
  const bool gestionBud = CgInterrupteurs().GestionBud;
  LitAdressesTexte(contenu, [&](const LigneAdresse& l) {
    const bool recreation = EcritAdresse(d, l);
    ++(recreation ? r.recreees : r.creees);
    ecran.AfficheCentre(
        12, "N",
        (recreation ? "Recréation"_cp : "Création"_cp) + " Adresse " + l.compte + l.raisonSociale,
        true);
    ecran.AfficheCentre(13, "N", l.lignes[0] + " " + l.lignes[1] + " " + l.lignes[2], true);

    if (const std::int32_t e = Numero(d, CgIndex::Pc, FitLeft(l.compte, CgLargeur::NCPC))) {
      // A blank name in the file leaves the account's name as it is.
      if (!l.nomPresent) return;
      d.Lire(CgFile::Pc, e);
      if (FitLeft(b.NOMPC, CgLargeur::NOMPC) == FitLeft(l.nom, CgLargeur::NOMPC)) return;
      // The record is rewritten where it stands; its name key moves with it.
      b.NOMPC.Pose(l.nom);
      d.ModifieEnPlace(CgFile::Pc, e);
      ++r.renommes;
      return;
    }
    if (!creation) return;
    // No account is created without a name: one the file does not name says where it came from.
    std::string nom = l.nom;
    if (!l.nomPresent || Trim(nom).empty()) {
      nom = "Compte créé par l'import des adresses"_cp;
      sfs.Anomalie("Nom de Compte Manquant Pour la Création de "_cp + TrimEnd(l.compte) +
                       " : Compte Nommé "_cp + nom,
                   kEtiquette, false);
    }
    ecran.AfficheCentre(16, "B", "Création de "_cp + l.compte + " " + nom, true);
    CreeCompteInteg(d, l.compte, nom, gestionAna, gestionBud);
    ++r.comptesCrees;
  });
  r.etat = AdressesResultat::Faite;
  r.message = std::to_string(r.creees + r.recreees) + " Adresse(s) Intégrée(s) dont "_cp +
              std::to_string(r.recreees) + " Recréée(s)"_cp;
  r.detail = std::to_string(r.renommes) + " Compte(s) Renommé(s), "_cp +
             std::to_string(r.comptesCrees) + " Compte(s) Créé(s)"_cp;
  return r;
}

namespace {

// The end of the run: what was done, and the lines of the file set aside or at fault.
void Bilan(KySaisie& s, const AdressesResultat& r) {
  constexpr std::size_t kMontrees = 10, kLargeur = 78;
  BracketListService bl;
  std::string bloc = "[]";
  auto ligne = [&](std::string t) {
    t = message::StripMarkup(t);  // the list draws no markup
    do {
      bl.AdjQList(bloc, t.substr(0, kLargeur));
      t.erase(0, std::min(t.size(), kLargeur));
    } while (!t.empty());
  };
  ligne(r.message);
  if (!r.detail.empty()) ligne(r.detail);
  auto liste = [&](const std::vector<IntegErreur>& e, std::int32_t nb, const std::string& quoi) {
    if (nb == 0) return;
    ligne(std::to_string(nb) + quoi + ", liste complète dans :"_cp);
    ligne(SystemFileService().CheminAnomalies());
    for (std::size_t i = 0; i < std::min(kMontrees, e.size()); ++i) {
      const std::string t = e[i].TexteEcran();
      bl.AdjQList(bloc, t.substr(0, kLargeur));
    }
    if (static_cast<std::size_t>(nb) > kMontrees) bl.AdjQList(bloc, "...");
  };
  liste(r.lecture.erreurs, r.lecture.nbErreurs, " Ligne(s) Erronée(s)"_cp);
  liste(r.lecture.ignorees, r.lecture.nbIgnorees, " Ligne(s) Ignorée(s)"_cp);
  // Under the progress lines, which stay as the last line imported left them.
  s.EffaceLignes(18, static_cast<std::int16_t>(s.NbLigne()));
  s.AffPos(18, 1);
  s.AffBloc("N", bloc, "S", false, true, false);
  s.Attente();
}

}  // namespace

void IntAdr(CgData& d) {
  KyDec kd;
  KySaisie s;
  // The file is looked for before any screen: without it nothing is asked nor changed.
  const std::string chemin = CheminAdrGc(ContexteEntrepriseCourant());
  if (!RecordFileService().ExisteFichier(chemin)) {
    CgEcran().Message("Information", "Echec de l'integration",
                      "Le Fichier @"_cp + chemin + "@ est Introuvable. Rien n'a été modifié."_cp);
    return;
  }
  UpdateNotices notices;
  kd.NCE() = kTitre;
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  // The file is checked whole before the question: a file with faults is shown at once.
  const AdressesResultat r = ImporteAdresses(d, chemin, true, [&](bool& creation) {
    std::string champs = "[[CPC,CREATION DE TOUS LES CLIENTS INCONNUS DANS LE PLAN COMPTABLE,B]]";
    s.Mates(champs);
    s.ConsDon("CPC", "O");
    std::int16_t tr = 0;
    s.SaisL("CPC", creation, tr, "B");
    if (EstSortie(tr) || kd.AbandonSaisie()) return false;
    s.DimensionFeuille(30, 80);
    return true;
  });
  if (r.etat == AdressesResultat::Abandonnee) return;
  if (r.etat == AdressesResultat::Impossible) {
    CgEcran().Message("Information", "Echec de l'integration", r.message);
    return;
  }
  Bilan(s, r);
}

}  // namespace ky
