// The letter types: their entry screen, and their template files, each written whole (a
// temporary file synced to the disk, then renamed over the old one).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ledger/core/CgData.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/template/modele.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kChamps =
    "[[CODCOUR,CODE TYPE DE COURRIER,A,3],[ORDCOUR,ORDRE DANS TYPE,A,1,ML],[NOMCOUR,INTITULE DU "
    "TYPE ET ORDRE DU COURRIER,A,40],[LBORNECOUR,LISTE DES RACINES DE COMPTES AUTORISES,A,40],"
    "[TENDCOUR,TENDANCE DU SOLDE AUTORISEE,A,1],[HAUTCOUR,HAUTEUR DU COURRIER,N0,3,ML],"
    "[LJALCOUR,LISTE DES CODES JOURNAUX AUTORISES,A,40],[GPCOUR,GESTION D'UN NO DE PIECE,B],"
    "[GEVCOR,GESTION D'UNE DATE D'ECHEANCE/VALEUR,B],[CPTCOUR,ENREGISTREMENT EN COMPTA DU "
    "COURRIER,B],[CODJACOUR,CODE DU JOURNAL DE COMPTABILISATION,A,6],[SENSCPTCOUR,SENS DE "
    "COMPTABILISATION DU COMPTE,A,1,ML],[NOCOLCPTCOUR,NO DE COLONNE DE COMPTABILISATION,A,2,S1],"
    "[NOCOLCONTCOUR,NO COLONNE CONTREPARTIE,A,2,S1],[NOCPTCONTCOUR,NO DE COMPTE DE CONTREPARTIE,"
    "A,10,ML]]";

// The fields after the key, in screen order.
enum Champ {
  kNom,
  kBornes,
  kTendance,
  kHauteur,
  kJournaux,
  kPiece,
  kEcheance,
  kCompta,
  kJournal,
  kSens,
  kColCpt,
  kColCont,
  kCptCont,
  kNbChamps
};
const char* const kNoms[kNbChamps] = {
    "NOMCOUR",      "LBORNECOUR",    "TENDCOUR",     "HAUTCOUR",  "LJALCOUR",
    "GPCOUR",       "GEVCOR",        "CPTCOUR",      "CODJACOUR", "SENSCPTCOUR",
    "NOCOLCPTCOUR", "NOCOLCONTCOUR", "NOCPTCONTCOUR"};
const int kLargeurs[kNbChamps] = {40, 40, 1, 3, 40, 1, 1, 1, 6, 1, 2, 2, 10};
// Where Up goes from each field (-2: the order, -1: the type code) and where Page Up goes.
const int kHaut[kNbChamps] = {-2,        kNom,    kBornes,  kTendance, kHauteur, kJournaux, kPiece,
                              kEcheance, kCompta, kJournal, kSens,     kColCpt,  kColCont};
const int kPageHaut[kNbChamps] = {-1, -1,      -1,      -1,      -1,      -1,     -1,
                                  -1, kCompta, kCompta, kCompta, kCompta, kCompta};

bool Quitte(KyDec& kd, std::int16_t tr) { return EstAbandon(tr) || kd.AbandonSaisie(); }
bool Oui(const std::string& v) { return v == "O"; }

struct Valeurs {
  std::string v[kNbChamps];
  void Initiales() {
    for (auto& x : v) x.clear();
    v[kBornes] = "[]";
    v[kHauteur] = "0";
    v[kJournaux] = "[]";
    v[kPiece] = "N";
    v[kEcheance] = "N";
    v[kCompta] = "O";
  }
};

// Why a field's value is refused, said on the caret line while it is asked again; empty where
// the screen says it beside the field (the notation of the list of roots).
std::string Motif(const Valeurs& val, int champ) {
  switch (champ) {
    case kNom:
      return "L'Intitulé du Type de Courrier est Obligatoire"_cp;
    case kTendance:
      return "Tendance Incorrecte : D, C, L ou R";
    case kHauteur:
      return "Hauteur Incorrecte : un Nombre de Lignes, 1 au Moins";
    case kSens:
      return "Sens Incorrect : D ou C";
    case kColCpt:
    case kColCont:
      return "No de Colonne Obligatoire";
    case kCptCont:
      return "Compte " + Trim(val.v[kCptCont]) + " Inconnu";
    default:
      return {};
  }
}

bool ControleSeul(CgData& d, KySaisie& s, Valeurs& val, int champ, bool afficher);

// The check of a field left forwards: true when it passes (values upper-cased in place). With
// `afficher`, a value refused says why.
bool Controle(CgData& d, KySaisie& s, Valeurs& val, int champ, bool afficher) {
  const bool ok = ControleSeul(d, s, val, champ, afficher);
  if (!ok && afficher) s.MotifRefus(Motif(val, champ));
  return ok;
}

bool ControleSeul(CgData& d, KySaisie& s, Valeurs& val, int champ, bool afficher) {
  std::string& v = val.v[champ];
  switch (champ) {
    case kNom:
      return !Trim(v).empty();
    case kBornes: {
      bool ok = false;
      const std::int32_t pos = BracketListService().VerifList(Trim(v), ok);
      if (afficher) {
        s.MesSD("LBORNECOUR", "B",
                ok ? std::string()
                   : "Erreur de notation au " +
                         (pos == 1 ? std::string("1er") : std::to_string(pos) + "ème"_cp) +
                         " Caractère"_cp);
      }
      return ok;
    }
    case kTendance:
      KyNbCh::MinMaj(v);
      return BracketListService().DansList("[D,C,L,R]", Trim(v));
    case kHauteur:
      return std::strtod(Trim(v).c_str(), nullptr) > 0;
    case kSens:
      if (!Oui(val.v[kCompta])) return true;
      KyNbCh::MinMaj(v);
      return BracketListService().DansList("[D,C]", Trim(v));
    case kColCpt:
    case kColCont:
      return !Oui(val.v[kCompta]) || !Trim(v).empty();
    case kCptCont: {
      if (!Oui(val.v[kCompta]) || Trim(v).empty()) return true;
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(Trim(v), 10), d.NF(CgFile::Pc), trouve);
      if (trouve && afficher) s.MesSD("NOCPTCONTCOUR", "B", TrimEnd(d.buf.NOMPC));
      return trouve;
    }
    default:
      return true;
  }
}

// The first field whose check fails, kNbChamps when all pass.
int PremiereFaute(CgData& d, KySaisie& s, Valeurs& val) {
  for (int c = 0; c < kNbChamps; ++c) {
    if (!Controle(d, s, val, c, false)) return c;
  }
  return kNbChamps;
}

std::int32_t Cherche(CgData& d, const std::string& cle) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Cour), cle, d.NF(CgFile::Cour), trouve);
  return trouve ? RecordFileService().LocFich(d.NF(CgFile::Cour)) : 0;
}

void VersTampon(CgData& d, const Valeurs& val, const std::string& code, const std::string& ordre) {
  CgBuffers& b = d.buf;
  std::string* champs[kNbChamps] = {
      &b.NOMCOUR,      &b.LBORNECOUR,    &b.TENDCOUR,     &b.HAUTCOUR,  &b.LJALCOUR,
      &b.GPCOUR,       &b.GEVCOR,        &b.CPTCOUR,      &b.CODJACOUR, &b.SENSCPTCOUR,
      &b.NOCOLCPTCOUR, &b.NOCOLCONTCOUR, &b.NOCPTCONTCOUR};
  d.Blank(CgFile::Cour);
  b.CODCOUR = FitLeft(code, 3);
  b.ORDCOUR = FitLeft(ordre, 1);
  for (int c = 0; c < kNbChamps; ++c) {
    *champs[c] = FitLeft(c == kNom ? TrimEnd(val.v[c]) : Trim(val.v[c]), kLargeurs[c]);
  }
}

void DepuisTampon(const CgData& d, Valeurs& val) {
  const CgBuffers& b = d.buf;
  const std::string* champs[kNbChamps] = {
      &b.NOMCOUR,      &b.LBORNECOUR,    &b.TENDCOUR,     &b.HAUTCOUR,  &b.LJALCOUR,
      &b.GPCOUR,       &b.GEVCOR,        &b.CPTCOUR,      &b.CODJACOUR, &b.SENSCPTCOUR,
      &b.NOCOLCPTCOUR, &b.NOCOLCONTCOUR, &b.NOCPTCONTCOUR};
  for (int c = 0; c < kNbChamps; ++c) val.v[c] = TrimEnd(*champs[c]);
  for (int c : {kBornes, kJournaux}) {
    if (Trim(val.v[c]).empty()) val.v[c] = "[]";
  }
  val.v[kHauteur] = Trim(val.v[kHauteur]);
}

bool EstOuiNon(int c) { return c == kPiece || c == kEcheance || c == kCompta; }

void Montre(KySaisie& s, const Valeurs& val) {
  for (int c = 0; c < kNbChamps; ++c) s.ConsDon(kNoms[c], val.v[c]);
}

}  // namespace

bool CodeCourrierValide(const std::string& code) {
  for (const char c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == '.' || u < 32 || u == 127) return false;
  }
  return true;
}

void EcritModele(const std::string& chemin) {
  const std::string tmp = chemin + ".tmp";
  const int fd = CreateNew(tmp);
  if (fd < 0) {
    const int err = errno;
    const std::string refus = RefusedFileText(tmp, err);
    throw KyError(kErrPathAccess,
                  refus.empty()
                      ? "Impossible d'Ecrire le Modèle "_cp + chemin + " : " + std::strerror(err)
                      : refus,
                  "EntCour");
  }
  std::string texte;
  for (int i = 1; i <= NbLignesModele(); ++i) texte += LignesModele()[i] + "\r\n";
  std::size_t fait = 0;
  bool ok = true;
  while (fait < texte.size()) {
    const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    fait += static_cast<std::size_t>(n);
  }
  const int err = errno;
  if (ok && ::fsync(fd) != 0) ok = false;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    throw KyError(kErrPathAccess,
                  "Impossible d'Ecrire le Modèle "_cp + chemin + " : " + std::strerror(err),
                  "EntCour");
  }
  RecordFileService().RemplaceFichier(tmp, chemin);
}

void EntCour(CgData& d) {
  KyDec kd;
  KySaisie s;
  RecordFileService rf;
  // A new type starts from the lines shown last, never from stale ones of another program.
  RecreeLignesModele();
  NbLignesModele() = 0;
  UpdateNotices notices;
  std::int32_t EnrPrec = 0;
  std::string code, ordre;
  Valeurs val;
  for (;;) {
    val.Initiales();
    s.EffaceEcran(false);
    s.Titre("DEFINITION DES COURRIERS COMPTABLES - Ecran Initial");
    std::string champs = kChamps;
    s.Mates(champs);
    s.MesSD("ORDCOUR", "B", "Suppression : Confirmez par F6");
    if (EnrPrec != 0) {
      d.Lire(CgFile::Cour, EnrPrec);
      s.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(d.buf.CODCOUR, 3) +
                             FitLeft(d.buf.ORDCOUR, 1));
    }
    enum { kCode, kOrdre, kChamp, kEditeur, kSauve } etape = kCode;
    int champ = kNom;
    std::int32_t e = 0;
    std::string nom;
    for (bool cycle = true; cycle;) {
      switch (etape) {
        case kCode: {
          std::int16_t tr = 0;
          s.Sai("CODCOUR", code, tr, false, "[]", "B");
          if (Quitte(kd, tr) || EstRetour(tr) || Trim(code).empty()) return;
          if (!CodeCourrierValide(code)) {
            s.MesSD("CODCOUR", "I", "Caractères / \\ . Interdits dans un Code"_cp);
            break;
          }
          s.MesSD("CODCOUR", "B", "");
          etape = kOrdre;
          break;
        }
        case kOrdre: {
          std::int16_t tr = 0;
          s.Sai("ORDCOUR", ordre, tr, false, "[]", "B");
          if (Quitte(kd, tr)) return;
          if (EstRetour(tr)) {
            etape = kCode;
            break;
          }
          if (Trim(ordre).empty()) break;
          if (!CodeCourrierValide(ordre)) {
            s.MesSD("ORDCOUR", "I", "Caractères / \\ . Interdits dans un Code"_cp);
            break;
          }
          s.MesSD("ORDCOUR", "B", "Suppression : Confirmez par F6");
          e = Cherche(d, FitLeft(code, 3) + FitLeft(ordre, 1));
          if (e != 0) {
            DepuisTampon(d, val);
            Montre(s, val);
            s.MesAD("ORDCOUR", "I", tr == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
          } else {
            s.MesAD("ORDCOUR", "B", "Création"_cp);
          }
          if (tr == kd.F6() && e != 0) {
            bool oui = false;
            std::int16_t t = 0;
            s.SaiLON(oui, t, "B");
            if (!oui || t != kd.CR()) {
              etape = kCode;
              break;
            }
            // The record first: a stop then leaves a file of no type, never a type without its
            // file.
            nom = NomFicModele(d);
            d.Supprime(CgFile::Cour, e);
            RecordFileService::FlushWriteBack();
            if (rf.ExisteFichier(nom)) rf.SupprimeFichier(nom);
            EnrPrec = 0;
            cycle = false;
            break;
          }
          d.buf.CODCOUR = FitLeft(code, 3);
          d.buf.ORDCOUR = FitLeft(ordre, 1);
          nom = NomFicModele(d);
          if (e != 0 && !LectModele(nom)) {
            s.MesBasEcran("I",
                          "Modèle de plus de 200 lignes : les 200 premières seules sont "
                          "chargées"_cp);
          } else {
            s.MesBasEcran(
                "B", "F1 Enregistrement - F2 Ecran Suivant - Flèche et Page Haut Pour Remontée"_cp);
          }
          champ = kNom;
          etape = kChamp;
          break;
        }
        case kChamp: {
          if (champ == kTendance) s.MesSD("TENDCOUR", "N", "D,C,L Sens ou R si circulaire");
          if (champ == kJournaux) s.MesSD("LJALCOUR", "N", "[] Si tous");
          if (champ == kPiece) s.MesSD("GPCOUR", "N", "Ex No de Lettre Chèque"_cp);
          std::int16_t tr = 0;
          if (EstOuiNon(champ)) {
            bool b = Oui(val.v[champ]);
            s.SaisL(kNoms[champ], b, tr, "B");
            val.v[champ] = b ? "O" : "N";
          } else {
            s.Sai(kNoms[champ], val.v[champ], tr, false, "[]", "B");
          }
          if (Quitte(kd, tr)) return;
          if (tr == kd.F1() || tr == kd.F2()) {
            // Saved only whole: the first field at fault is asked again.
            const int faute = PremiereFaute(d, s, val);
            if (faute < kNbChamps) {
              Controle(d, s, val, faute, true);
              champ = faute;
              break;
            }
            etape = tr == kd.F1() ? kSauve : kEditeur;
            break;
          }
          if (EstRetour(tr)) {
            const int vers = tr == kd.FH() ? kHaut[champ] : kPageHaut[champ];
            if (vers == -2) {
              etape = kOrdre;
            } else if (vers == -1) {
              etape = kCode;
            } else {
              champ = vers;
            }
            break;
          }
          if (!Controle(d, s, val, champ, true)) break;
          if (champ == kCompta && !Oui(val.v[kCompta])) {
            for (int c = kJournal; c < kNbChamps; ++c) {
              val.v[c].clear();
              s.ConsDon(kNoms[c], "");
            }
            s.MesSD("NOCPTCONTCOUR", "B", "");
            etape = kEditeur;
          } else if (champ == kCptCont) {
            etape = kEditeur;
          } else {
            ++champ;
          }
          break;
        }
        case kEditeur: {
          std::int16_t tr = 0;
          s.MemEcrSais();
          EditModele(d, "Courrier Modèle "_cp + nom, true, tr);
          s.ResEcrSais();
          if (Quitte(kd, tr)) return;
          if (EstRetour(tr)) {
            champ = kNom;
            etape = kChamp;
          } else {
            etape = kSauve;
          }
          break;
        }
        case kSauve: {
          // The template first, whole; then the type, deleted and written anew in one commit.
          EcritModele(nom);
          if (e != 0) {
            d.Lire(CgFile::Cour, e);
            d.Supprime(CgFile::Cour, e);
          }
          VersTampon(d, val, code, ordre);
          EnrPrec = d.Cree(CgFile::Cour);
          RecordFileService::FlushWriteBack();
          cycle = false;
          break;
        }
      }
    }
  }
}

}  // namespace ky
