// The document natures: the choice list, the screen "ENTREE DES NATURES DE DOCUMENT" and its
// listing.
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/journals/cg_journals_internal.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/control.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using namespace cgjournals;

namespace {

// Enters, deletes, offers for choice and prints the document natures, all through the DOCG buffers
// of CgData. In EntDocG the typed code is fitted to the key width and looked up; a record found is
// copied from the buffers into a Nature, SaisieChamps edits that copy, and VersTampons puts it
// back just before the write. Reading a record overwrites the same buffers, which is why the
// values being edited live in the Nature and not in d. The choice and the listing go through the
// DOCG index.
const std::string& Description() {
  static const std::string list =
      "[[CODOCG,CODE NATURE DE DOCUMENT,A,6],[NOMDOCG,NATURE DE DOCUMENT,A,30],"
      "[SENSDOCG,SENS DU MOUVEMENT,A,1],[ECHDOCNBJ,ECHEANCE - NB JOURS,N0,3],"
      "[ECHDOCMODE,ECHEANCE - MODE,A,2],[ECHDOCLE,ECHEANCE - LE,N0,2],"
      "[ECHDOCJA,Jour Arrêté,N0,2]]"_cp;
  return list;
}

const std::string& Aide() {
  static const std::string help =
      "[Proposition du sens du Mouvement dans un Journal Auxiliaire,"
      "lorsque la différence de balance est nulle :,"
      "- D c'est systématiquement un Débit,- C c'est systématiquement un Crédit,"
      "- N c'est le sens Normal de la Colonne du Journal,"
      "- O c'est le sens Opposé de la colonne du Journal,- L Libre]"_cp;
  return help;
}

// The order matters: LibelleSensDocG uses the position found here as an index into its own list of
// wordings, so both lists must change together.
const char* const kSens = "[D,C,N,O,L]";

// The working values of the screen.
struct Nature {
  std::string NOMDOCG;
  // A valid sense from the start, so a new nature can be saved by F1 as soon as its name is typed.
  std::string SENSDOCG = "N";
  std::string ECHDOCNBJ = "0";
  std::string ECHDOCMODE;
  std::string ECHDOCLE = "0";
  std::string ECHDOCJA = "0";
};

// Ties a screen field to the Nature member that holds its value, so that one loop can enter, check
// or show them all.
struct ChampNature {
  const char* nom;
  std::string Nature::*valeur;
  std::string aide;  // shown under the field before its entry, in colour N (none when empty)
};

// The array order is the order of entry, and the up arrow walks it backwards. The names must be
// those of Description(), and Refus chooses its rule by them.
const std::array<ChampNature, 6>& Champs() {
  static const std::array<ChampNature, 6> champs = {{
      {"NOMDOCG", &Nature::NOMDOCG, ""},
      {"SENSDOCG", &Nature::SENSDOCG, ""},
      {"ECHDOCNBJ", &Nature::ECHDOCNBJ, "Délai en Nb de Jours"_cp},
      {"ECHDOCMODE", &Nature::ECHDOCMODE, "FM Si Fin Mois"},
      {"ECHDOCLE", &Nature::ECHDOCLE, "Jour ou Rien"},
      {"ECHDOCJA", &Nature::ECHDOCJA, "Jour de Passage au Mois suivant ou Rien"},
  }};
  return champs;
}

// Normalises the caller's string in place before the test, so the accepted form is the one stored.
// The length test keeps out an empty value and anything longer than one letter.
bool SensValide(std::string& sens) {
  KyNbCh::MinMaj(sens);
  return sens.size() == 1 && BracketListService().DansList(kSens, sens);
}

// A day of the month typed in a number field: empty, or 0 to 31.
bool JourValide(const std::string& v) {
  const std::string t = Trim(v);
  if (t.empty()) return true;
  // The end pointer makes trailing text a refusal: "31" passes, while "32", "-1" and "12a" do not.
  char* fin = nullptr;
  const long n = std::strtol(t.c_str(), &fin, 10);
  return *fin == '\0' && n >= 0 && n <= 31;
}

// Why the value of field `nom` is refused; empty when it is not.
std::string Refus(const std::string& nom, std::string& val) {
  // `val` is not const because the sense and the mode are rewritten by their checks. ECHDOCNBJ has
  // no rule here and falls through to the empty answer.
  if (nom == "NOMDOCG" && TrimEnd(val).empty()) return "Nature de Document Obligatoire";
  if (nom == "SENSDOCG" && !SensValide(val)) return "Sens Incorrect : D, C, N, O ou L";
  if (nom == "ECHDOCMODE") {
    KyNbCh::MinMaj(val);
    if (!TrimEnd(val).empty() && TrimEnd(val) != "FM") return "Mode Incorrect : FM ou Rien";
  }
  if (nom == "ECHDOCLE" && !JourValide(val)) return "Jour Incorrect : de 0 \xE0 31 ou Rien";
  if (nom == "ECHDOCJA" && !JourValide(val)) {
    return "Jour Arr\xEAt\xE9 Incorrect : de 0 \xE0 31 ou Rien";
  }
  return {};
}

// Overwrites whatever record the buffers hold, so it must come after the last read and right
// before Modifie or Cree. `code` is expected already fitted to the key width.
void VersTampons(CgData& d, const std::string& code, const Nature& v) {
  d.Blank(CgFile::DOCG);
  CgBuffers& b = d.buf;
  b.CODOCG.Pose(code);
  b.NOMDOCG.Pose(v.NOMDOCG);
  b.SENSDOCG.Pose(v.SENSDOCG);
  b.ECHDOCNBJ.Pose(v.ECHDOCNBJ);
  b.ECHDOCMODE.Pose(v.ECHDOCMODE);
  b.ECHDOCLE.Pose(v.ECHDOCLE);
  b.ECHDOCJA.Pose(v.ECHDOCJA);
}

// Must follow the read of the record at once. The trailing padding is dropped so that the values
// have the same form as typed ones.
Nature DepuisTampons(const CgData& d) {
  const CgBuffers& b = d.buf;
  Nature v;
  v.NOMDOCG = TrimEnd(b.NOMDOCG);
  v.SENSDOCG = TrimEnd(b.SENSDOCG);
  v.ECHDOCNBJ = TrimEnd(b.ECHDOCNBJ);
  v.ECHDOCMODE = TrimEnd(b.ECHDOCMODE);
  v.ECHDOCLE = TrimEnd(b.ECHDOCLE);
  v.ECHDOCJA = TrimEnd(b.ECHDOCJA);
  return v;
}

// The screen laid out anew: title, fields, help box, deletion hint, the nature saved last.
void DessineEcran(CgData& d, std::int32_t precedent) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("ENTREE DES NATURES DE DOCUMENT");
  std::string description = Description();
  ks.Mates(description);
  std::int32_t l = 0, c = 0;
  ks.PosAffRub("ECHDOCJA", l, c);
  ks.AffPos(l + 1, c);
  std::string aide = Aide();
  ks.AffBloc("N", aide, "S", false, true, false);
  ks.MesSD("CODOCG", "B", "Suppression : Confirmez par F6");
  if (precedent != 0) {
    // This read replaces the content of the DOCG buffers; EntDocG therefore draws the screen
    // before it looks up the code.
    RecordFileService().LireEnr(d.NF(CgFile::DOCG), precedent);
    ks.MesBasEcran("B", "Enregistrement Précédent "_cp + d.buf.CODOCG);
  }
}

// What EntDocG does after the fields: ask the code again, write the record, or leave the screen
// without writing.
enum class Suite { Code, Enregistre, Fin };

// The fields of one nature, from `premier`; F1 saves once the name and the sense hold.
Suite SaisieChamps(Nature& v, std::size_t premier = 0) {
  KyDec kd;
  KySaisie ks;
  const auto& champs = Champs();
  std::size_t i = premier;
  while (i < champs.size()) {
    const ChampNature& ch = champs[i];
    std::string& val = v.*ch.valeur;
    if (!ch.aide.empty()) ks.MesSD(ch.nom, "N", ch.aide);
    std::int16_t tr = 0;
    ks.Sai(ch.nom, val, tr, false, "[]", "B");
    if (EstAbandon(tr)) return Suite::Fin;
    if (tr == kd.FH()) {
      if (i == 0) return Suite::Code;
      // Going up skips the check of the field being left. A bad value is still caught, either when
      // the field is passed forward again or by the full check of F1.
      --i;
      continue;
    }
    if (tr == kd.PH()) return Suite::Code;
    const std::string nom = ch.nom;
    // Each field is checked before any save, F1 included; a value refused is asked again with
    // the reason.
    const std::string refus = Refus(nom, val);
    // Refus may have rewritten these two, so the field is shown again even when its value is
    // refused.
    if (nom == "SENSDOCG" || nom == "ECHDOCMODE") ks.ConsDon(ch.nom, val);
    if (!refus.empty()) {
      ks.MotifRefus(refus);
      continue;
    }
    if (tr == kd.F1()) {
      // The fields not reached yet hold their values as read: the first one refused is asked.
      bool faute = false;
      for (std::size_t k = 0; k < champs.size() && !faute; ++k) {
        const std::string r = Refus(champs[k].nom, v.*champs[k].valeur);
        if (r.empty()) continue;
        ks.MotifRefus(r);
        // Entry resumes at the faulty field: F1 on the name with a blank sense read from the file
        // moves from index 0 to index 1.
        i = k;
        faute = true;
      }
      if (faute) continue;
      return Suite::Enregistre;
    }
    ++i;
  }
  // Going past the last field saves just as F1 does; each field was checked on the way forward.
  return Suite::Enregistre;
}

}  // namespace

// Joins the parts that say something, in a fixed order: "30", "FM", "10" and "0" give "30 Jours FM
// le 10". The caller trims trailing blanks first, as `nombre` strips leading ones and `mode` is
// compared exactly.
std::string RegleEcheance(const std::string& nbj, const std::string& mode, const std::string& le,
                          const std::string& ja) {
  // A number field left at 0 (or blank) says nothing.
  auto nombre = [](const std::string& v) {
    const std::string n = TrimStart(v);
    return n.find_first_not_of('0') == std::string::npos ? std::string() : n;
  };
  std::string r;
  auto ajoute = [&r](const std::string& x) { r += (r.empty() ? "" : " ") + x; };
  if (!nombre(nbj).empty()) ajoute(nombre(nbj) + " Jours");
  if (mode == "FM") ajoute("FM");
  if (!nombre(le).empty()) ajoute("le " + nombre(le));
  if (!nombre(ja).empty()) ajoute("Arr\xEAt\xE9 " + nombre(ja));
  return r;
}

std::string LibelleSensDocG(const std::string& sens) {
  BracketListService listes;
  // Position 0 stands for an unknown sense, and a value that is not one character long gets it
  // without a search. "N" is third and gives "Sens Normal Colonne du Journal".
  const std::int32_t p = sens.size() == 1 ? listes.PosListe(kSens, sens) : 0;
  if (p == 0) return "Inconnu";
  std::string l;
  listes.ElemListe(
      "[Débit,Crédit,Sens Normal Colonne du Journal,Sens Opposé Colonne du Journal,Libre]"_cp, p,
      l);
  return l;
}

// Reads each record in turn, so the DOCG buffers are overwritten on return. With no nature on file
// the lines stay "[]".
LignesChoix LignesChoixDocG(CgData& d) {
  std::string numeros;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::DOCG), "", numeros, false);
  BracketListService listes;
  RecordFileService rf;
  LignesChoix out;
  out.lignes = "[]";
  for (std::int32_t e : Numeros(numeros)) {
    rf.LireEnr(d.NF(CgFile::DOCG), e);
    const CgBuffers& b = d.buf;
    listes.AdjQList(out.lignes, listes.Crelist({b.CODOCG, b.NOMDOCG, b.SENSDOCG, b.ECHDOCNBJ,
                                                b.ECHDOCMODE, b.ECHDOCLE, b.ECHDOCJA}));
  }
  out.entete =
      "[[G,6,Code],[G,30,Nature de Document],[C,1,Sens],[D,3,Ech Nb J],[G,2,Mode],[D,2,Le],"
      "[D,2,Arrêt]]"_cp;
  return out;
}

void ChoixDocG(CgData& d, std::string& C) {
  const LignesChoix l = LignesChoixDocG(d);
  const std::int32_t n = CgEcran().ChoixList("Choix de la Nature de Document", l.entete, l.lignes);
  // C is replaced even when nothing is chosen, and then comes back empty.
  C = Choisi(l.lignes, n);
  if (!C.empty()) C = FitLeft(C, CgLargeur::CODOCG);
}

void EntDocG(CgData& d, std::string& C) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  {
    // Destroyed at the end of this block, which is why the entry loop has a scope of its own.
    UpdateNotices notices;
    std::int32_t precedent = 0;
    // A working copy: C changes only after a save, so it ends as the last code saved, or untouched
    // if there was none.
    std::string code = C;
    Nature v;
    // True at the start and after a save or a deletion. Otherwise the screen and the values in `v`
    // are kept while the code is asked again.
    bool nouvelle = true;
    for (;;) {
      if (nouvelle) {
        v = Nature{};
        DessineEcran(d, precedent);
        nouvelle = false;
      }
      // The code.
      std::int16_t tr = 0;
      ks.Sai("CODOCG", code, tr, false, "[]", "B");
      if (EstAbandon(tr) || tr == kd.FH() || TrimEnd(code).empty()) break;
      if (tr == kd.PH()) continue;
      const std::string cle = FitLeft(code, CgLargeur::CODOCG);
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::DOCG), cle, d.NF(CgFile::DOCG), trouve);
      std::int32_t e = 0;
      const bool f6 = tr == kd.F6();
      if (trouve) {
        // The record number is taken right after the keyed read that positioned the file; the
        // deletion and the modification both work by it.
        e = rf.LocFich(d.NF(CgFile::DOCG));
        v = DepuisTampons(d);
        for (const ChampNature& ch : Champs()) ks.ConsDon(ch.nom, v.*ch.valeur);
        ks.MesAD("CODOCG", "I", f6 ? "SUPPRESSION" : "MODIFICATION");
      } else {
        ks.MesAD("CODOCG", "B", "Création"_cp);
      }
      if (f6 && trouve) {
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        // Deleting takes both a yes and the CR key; any other answer goes back to the code with
        // the record kept.
        if (oui && t == kd.CR()) {
          d.Supprime(CgFile::DOCG, e);
          // The nature saved last may be the one just deleted, so DessineEcran must not read it
          // again.
          precedent = 0;
          nouvelle = true;
        }
        continue;
      }
      ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
      const Suite s = SaisieChamps(v);
      if (s == Suite::Fin) break;
      // `v` keeps what was typed: an existing code entered next reloads its own values, a new one
      // starts from these.
      if (s == Suite::Code) continue;
      // The save: a nature that exists is replaced where it is, so that its code is never
      // missing from the file.
      if (trouve) rf.LireEnr(d.NF(CgFile::DOCG), e);
      VersTampons(d, cle, v);
      precedent = trouve ? d.Modifie(CgFile::DOCG, e) : d.Cree(CgFile::DOCG);
      C = cle;
      code.clear();
      nouvelle = true;
    }
  }
  // The print question comes once the update is over.
  if (!kd.DllApplication() || KyDec().AbandonSaisie()) return;
  bool edition = true;
  std::vector<Value> args{Value(std::string("CODOCG")), Value(edition)};
  if (AsBool(CallByNameV(kd.DllApplication(), "DemandeEdition", std::move(args)))) {
    KySaisie().EffaceEcran(false);  // the screen's lines do not stay behind the listing's messages
    EdtDocG(d);
  }
}

void EdtDocG(CgData& d) {
  KyBa ba;
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBa(CgIndex::DOCG), d.NF(CgFile::DOCG), trouve, cle);
  // With no nature on file it returns before the report is opened.
  if (!trouve) return;
  KyDec kd;
  KyImp imp;
  kd.NCE() = "EDITION DES NATURES DE DOCUMENTS";
  // Landscape: the due-date rule stands beside the sense, whole.
  imp.OuvEdt(kd.NCE(), {.NumPage = true, .Paysage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.CadrEdt(
      "[MS,10,[[@Identification du Document,[CODOCG,CODE,A,8,G],[NOMDOCG,NATURE,A,30,G]],"
      "[SENSDOCG,SENS,A,32,G],[ECHDOCG,ECHEANCE,A,28,G]],[]]");
  bool abandon = kd.Abandon();
  while (trouve && !abandon) {
    const CgBuffers& b = d.buf;
    imp.ACol("CODOCG", b.CODOCG);
    imp.ACol("NOMDOCG", b.NOMDOCG);
    const std::string sens = b.SENSDOCG;
    // An unknown sense is reported but its line is still printed: "X" shows as "X Inconnu".
    if (BracketListService().PosListe(kSens, sens) == 0 || sens.size() != 1) {
      SystemFileService().Anomalie(sens + " Inconnu", "ENTDOCG", false);
    }
    imp.ACol("SENSDOCG", sens + " " + LibelleSensDocG(sens));
    imp.ACol("ECHDOCG", RegleEcheance(TrimEnd(b.ECHDOCNBJ), TrimEnd(b.ECHDOCMODE),
                                      TrimEnd(b.ECHDOCLE), TrimEnd(b.ECHDOCJA)));
    imp.Elc();
    abandon = kd.Abandon();
    if (abandon) break;
    imp.Lvt(1);
    ba.SuivCle(d.NBa(CgIndex::DOCG), d.NF(CgFile::DOCG), trouve, cle);
  }
  // The frame is closed only after a full run, but CloEdt runs in both cases to match OuvEdt.
  if (!abandon) imp.EdtFinCadre("[]");
  imp.CloEdt();
}

}  // namespace ky
