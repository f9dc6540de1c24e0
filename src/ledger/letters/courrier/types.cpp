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

namespace {

// The letter-type screen of one record: what it holds from one step to the next. The code and
// order typed, and the record saved last, stay for the next record.
struct TypeEnCours {
  CgData& d;
  KySaisie s{};
  Valeurs val{};
  std::string code{}, ordre{};
  std::string nom{};         // the template file of the type and order
  std::int32_t e = 0;        // the record of the type and order, 0 for a new one
  std::int32_t EnrPrec = 0;  // the record saved last
  int champ = kNom;          // the field being edited
};

// Where the screen goes: a step of the record, the next record, or out of the program.
enum class PasType { Code, Ordre, Champ, Editeur, Sauve, Suivant, Sortie };

// The initial screen of a record, the one saved last named at the bottom.
void EcranInitial(TypeEnCours& t) {
  t.val.Initiales();
  t.e = 0;
  t.nom.clear();
  t.champ = kNom;
  t.s.EffaceEcran(false);
  t.s.Titre("DEFINITION DES COURRIERS COMPTABLES - Ecran Initial");
  std::string champs = kChamps;
  t.s.Mates(champs);
  t.s.MesSD("ORDCOUR", "B", "Suppression : Confirmez par F6");
  if (t.EnrPrec != 0) {
    t.d.Lire(CgFile::Cour, t.EnrPrec);
    t.s.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(t.d.buf.CODCOUR, 3) +
                             FitLeft(t.d.buf.ORDCOUR, 1));
  }
}

// The type's code; left empty, the program ends.
PasType PasCode(TypeEnCours& t) {
  KyDec kd;
  std::int16_t tr = 0;
  t.s.Sai("CODCOUR", t.code, tr, false, "[]", "B");
  if (Quitte(kd, tr) || EstRetour(tr) || Trim(t.code).empty()) return PasType::Sortie;
  if (!CodeCourrierValide(t.code)) {
    t.s.MesSD("CODCOUR", "I", "Caractères / \\ . Interdits dans un Code"_cp);
    return PasType::Code;
  }
  t.s.MesSD("CODCOUR", "B", "");
  return PasType::Ordre;
}

// F6 on an existing type, confirmed: the record first, so that a stop leaves a file of no
// type, never a type without its file.
PasType SupprimeType(TypeEnCours& t) {
  KyDec kd;
  bool oui = false;
  std::int16_t tr = 0;
  t.s.SaiLON(oui, tr, "B");
  if (!oui || tr != kd.CR()) return PasType::Code;
  RecordFileService rf;
  t.nom = NomFicModele(t.d);
  t.d.Supprime(CgFile::Cour, t.e);
  RecordFileService::FlushWriteBack();
  if (rf.ExisteFichier(t.nom)) rf.SupprimeFichier(t.nom);
  t.EnrPrec = 0;
  return PasType::Suivant;
}

// The order within the type: an existing type and order shown with its template loaded, or a
// new one; F6 deletes an existing one.
PasType PasOrdre(TypeEnCours& t) {
  KyDec kd;
  KySaisie& s = t.s;
  std::int16_t tr = 0;
  s.Sai("ORDCOUR", t.ordre, tr, false, "[]", "B");
  if (Quitte(kd, tr)) return PasType::Sortie;
  if (EstRetour(tr)) return PasType::Code;
  if (Trim(t.ordre).empty()) return PasType::Ordre;
  if (!CodeCourrierValide(t.ordre)) {
    s.MesSD("ORDCOUR", "I", "Caractères / \\ . Interdits dans un Code"_cp);
    return PasType::Ordre;
  }
  s.MesSD("ORDCOUR", "B", "Suppression : Confirmez par F6");
  t.e = Cherche(t.d, FitLeft(t.code, 3) + FitLeft(t.ordre, 1));
  if (t.e != 0) {
    DepuisTampon(t.d, t.val);
    Montre(s, t.val);
    s.MesAD("ORDCOUR", "I", tr == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
  } else {
    s.MesAD("ORDCOUR", "B", "Création"_cp);
  }
  if (tr == kd.F6() && t.e != 0) return SupprimeType(t);
  t.d.buf.CODCOUR = FitLeft(t.code, 3);
  t.d.buf.ORDCOUR = FitLeft(t.ordre, 1);
  t.nom = NomFicModele(t.d);
  if (t.e != 0 && !LectModele(t.nom)) {
    s.MesBasEcran("I",
                  "Modèle de plus de 200 lignes : les 200 premières seules sont "
                  "chargées"_cp);
  } else {
    s.MesBasEcran("B",
                  "F1 Enregistrement - F2 Ecran Suivant - Flèche et Page Haut Pour Remontée"_cp);
  }
  t.champ = kNom;
  return PasType::Champ;
}

// A field accepted after its check: the next one, or the template once the posting's fields
// are done (none when the type does not post).
PasType ApresChamp(TypeEnCours& t) {
  if (t.champ == kCompta && !Oui(t.val.v[kCompta])) {
    for (int c = kJournal; c < kNbChamps; ++c) {
      t.val.v[c].clear();
      t.s.ConsDon(kNoms[c], "");
    }
    t.s.MesSD("NOCPTCONTCOUR", "B", "");
    return PasType::Editeur;
  }
  if (t.champ == kCptCont) return PasType::Editeur;
  ++t.champ;
  return PasType::Champ;
}

// One field of the type. F1 saves, F2 goes to the template: only a type whole, the first field
// at fault asked again.
PasType PasChamp(TypeEnCours& t) {
  KyDec kd;
  KySaisie& s = t.s;
  const int champ = t.champ;
  if (champ == kTendance) s.MesSD("TENDCOUR", "N", "D,C,L Sens ou R si circulaire");
  if (champ == kJournaux) s.MesSD("LJALCOUR", "N", "[] Si tous");
  if (champ == kPiece) s.MesSD("GPCOUR", "N", "Ex No de Lettre Chèque"_cp);
  std::int16_t tr = 0;
  if (EstOuiNon(champ)) {
    bool b = Oui(t.val.v[champ]);
    s.SaisL(kNoms[champ], b, tr, "B");
    t.val.v[champ] = b ? "O" : "N";
  } else {
    s.Sai(kNoms[champ], t.val.v[champ], tr, false, "[]", "B");
  }
  if (Quitte(kd, tr)) return PasType::Sortie;
  if (tr == kd.F1() || tr == kd.F2()) {
    const int faute = PremiereFaute(t.d, s, t.val);
    if (faute < kNbChamps) {
      Controle(t.d, s, t.val, faute, true);
      t.champ = faute;
      return PasType::Champ;
    }
    return tr == kd.F1() ? PasType::Sauve : PasType::Editeur;
  }
  if (EstRetour(tr)) {
    const int vers = tr == kd.FH() ? kHaut[champ] : kPageHaut[champ];
    if (vers == -2) return PasType::Ordre;
    if (vers == -1) return PasType::Code;
    t.champ = vers;
    return PasType::Champ;
  }
  if (!Controle(t.d, s, t.val, champ, true)) return PasType::Champ;
  return ApresChamp(t);
}

// The template of the type in the editor.
PasType PasEditeur(TypeEnCours& t) {
  KyDec kd;
  std::int16_t tr = 0;
  t.s.MemEcrSais();
  EditModele(t.d, "Courrier Modèle "_cp + t.nom, true, tr);
  t.s.ResEcrSais();
  if (Quitte(kd, tr)) return PasType::Sortie;
  if (EstRetour(tr)) {
    t.champ = kNom;
    return PasType::Champ;
  }
  return PasType::Sauve;
}

// The template first, whole; then the type, deleted and written anew in one commit.
PasType PasSauve(TypeEnCours& t) {
  EcritModele(t.nom);
  if (t.e != 0) {
    t.d.Lire(CgFile::Cour, t.e);
    t.d.Supprime(CgFile::Cour, t.e);
  }
  VersTampon(t.d, t.val, t.code, t.ordre);
  t.EnrPrec = t.d.Cree(CgFile::Cour);
  RecordFileService::FlushWriteBack();
  return PasType::Suivant;
}

PasType PasSuivant(TypeEnCours& t, PasType p) {
  switch (p) {
    case PasType::Code:
      return PasCode(t);
    case PasType::Ordre:
      return PasOrdre(t);
    case PasType::Champ:
      return PasChamp(t);
    case PasType::Editeur:
      return PasEditeur(t);
    case PasType::Sauve:
      return PasSauve(t);
    case PasType::Suivant:
    case PasType::Sortie:
      break;
  }
  return p;
}

}  // namespace

void EntCour(CgData& d) {
  // A new type starts from the lines shown last, never from stale ones of another program.
  RecreeLignesModele();
  NbLignesModele() = 0;
  UpdateNotices notices;
  TypeEnCours t{.d = d};
  for (;;) {
    EcranInitial(t);
    PasType p = PasType::Code;
    while (p != PasType::Suivant) {
      p = PasSuivant(t, p);
      if (p == PasType::Sortie) return;
    }
  }
}

}  // namespace ky
