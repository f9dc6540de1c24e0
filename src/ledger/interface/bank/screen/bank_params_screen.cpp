// The banks' parameters: the screen "Paramètres des Intégrations Bancaires", the list of the
// banks and the entry of a column number with the list of spreadsheet letters.
#include <cstdlib>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/bank/bank.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// One parameter as the screen describes it. nom is also the key by which the entry and display
// calls address the field, and defaut is the value a new bank starts with.
struct ChampIB {
  std::string nom, libelle, type, longueur;
  bool ml = false;
  std::string defaut;
};

// The 30 fields in record order, as the screen lays them out.
std::vector<ChampIB> ConstruitChamps() {
  return {
      {"CBQ", "Code de la Banque", "A", "6", false, ""},
      {"NCBQ", "No de Compte de la Banque", "A", "10", false, ""},
      {"TypFBQ", "Type de Fichier", "A", "10", false, "CSV"},
      {"SepBQ", "Separateur (T si Tab)", "A", "4", true, ";"},
      {"NoLDebBQ", "No de Ligne de Debut des Operations", "N0", "3", false, "0"},
      {"Rech401DebBQ", "Rechercher les Noms des 401 Ops Debit", "B", "", false, "O"},
      {"Rech411CredBQ", "Rechercher les Noms des 411 Ops Credit", "B", "", true, "O"},
      {"SLBQ", "Saut de Ligne si Libelle Vide", "B", "", false, "O"},
      {"SepMtBQ", "Separateur des decimales dans les Montants", "A", "1", true, ","},
      {"ColDateBQ", "No de Colonne de la Date (Par Defaut)", "N0", "2", false, "0"},
      {"DatExtLibBQ", "Date a Extraire dans Libellé (Si Possible)"_cp, "B", "", false, "O"},
      {"SepDatExtLibBQ", "Separateur Date a Extraire (Rien si Pas)", "A", "1", true, ""},
      {"AnDatExtLibBQ", "Année Présente dans le Libellé"_cp, "B", "", true, "O"},
      {"ColDateValBQ", "No de Colonne de la Date de Valeur", "N0", "2", false, "0"},
      {"ColLibBQ", "No de Colonne du Libellé"_cp, "N0", "2", false, "0"},
      {"LibMultBQ", "Libellés sur Plusieurs lignes"_cp, "B", "", true, "O"},
      {"LibDetBQ", "No Colonne Libelle Detaillé (0 si Pas)"_cp, "N0", "2", false, "0"},
      {"FusLibDetBQ", "Fusionner le Libelle Detaillé"_cp, "B", "", true, "O"},
      {"LibModifBQ", "Libellé Modifiable"_cp, "B", "", false, "O"},
      {"DCSepBQ", "Colonnes Debit Credit Separées"_cp, "B", "", false, "O"},
      {"DebNegBQ", "Debits Notés Negativement"_cp, "B", "", true, "O"},
      {"ColMtsOuDebBQ", "No de Colonne Montants ou du Debit", "N0", "2", true, "0"},
      {"ColCredBQ", "No de Colonne Credit", "N0", "2", true, "0"},
      {"CalTvaBQ", "Calculer la Tva sur Certaines Operations", "B", "", false, "O"},
      {"NCTvaBSBQ", "No Compte Tva sur Biens et Service", "A", "10", true, ""},
      {"NCTvaImmoBQ", "No Compte Tva sur Immo", "A", "10", true, ""},
      {"TNBQ", "Taux de Tva Normal", "N2", "5", false, "0"},
      {"TRBQ", "Taux de Tva Reduit", "N2", "5", true, "0"},
      {"NbLFinFichBQ", "Nb de lignes a Supprimer en fin Fichier", "N0", "4", false, "0"},
      {"RepFichBQ", "Chemin du Fichier Banque à Intégrer"_cp, "A", "100", false, ""},
  };
}

const std::vector<ChampIB>& Champs() {
  static const std::vector<ChampIB> champs = ConstruitChamps();
  return champs;
}

// Must equal the number of entries in ConstruitChamps: the loops index Champs(), the values and
// the fields of the IB record up to this bound.
constexpr std::size_t kNbChamps = 30;
using Valeurs = std::vector<std::string>;

// Field numbers (from 0) the navigation names.
enum : std::size_t {
  // Each value is a position in ConstruitChamps. A field inserted there shifts all those after it,
  // and these numbers have to move with them.
  kNCBQ = 1,
  kTypF = 2,
  kSep = 3,
  kSepMt = 8,
  kColDate = 9,
  kDatExt = 10,
  kSepDatExt = 11,
  kAnDatExt = 12,
  kColDateVal = 13,
  kColLib = 14,
  kLibMult = 15,
  kLibDet = 16,
  kFusLibDet = 17,
  kLibModif = 18,
  kDCSep = 19,
  kDebNeg = 20,
  kColMts = 21,
  kColCred = 22,
  kCalTva = 23,
  kTvaBS = 24,
  kTvaImmo = 25,
  kTN = 26,
  kTR = 27,
  kNbLFin = 28,
  kRepFich = 29,
};

// Labels over several statement lines come only from the detailed-label column, and the grid's
// labels are never keyed: the record keeps those two flags ("O" for a new bank), the screen
// neither shows nor asks them.
bool Offert(std::size_t i) { return i != kLibMult && i != kLibModif; }

std::string Description() {
  std::string l = "[";
  // Builds one bracketed element for each field shown, such as "[CBQ,Code de la Banque,A,6]".
  // Field 0 is among them, so the comma put before every other element never opens the list.
  for (std::size_t i = 0; i < kNbChamps; ++i) {
    if (!Offert(i)) continue;
    const ChampIB& c = Champs()[i];
    l += (i ? "," : "") + std::string("[") + c.nom + "," + c.libelle + "," + c.type;
    // An empty length is still written when ML follows, so that ML keeps its fifth place, as in
    // "B,,ML" for the yes/no fields.
    if (!c.longueur.empty() || c.ml) l += "," + c.longueur;
    if (c.ml) l += ",ML";
    l += "]";
  }
  return l + "]";
}

// Blank or non-numeric text gives 0, which the steps below treat as "no column".
std::int32_t Entier(const std::string& s) { return std::atoi(Trim(s).c_str()); }

void Defauts(Valeurs& v) {
  // Starts at 1 so that the bank's code, in v[0], is left to the caller.
  for (std::size_t i = 1; i < kNbChamps; ++i) v[i] = Champs()[i].defaut;
}

void DepuisTampons(const CgData& d, Valeurs& v) {
  const auto fields = CgDesc(CgFile::IB).fields;
  // Reads the record currently in the buffers. The flags the screen does not show are loaded too,
  // which is how they survive a modification.
  for (std::size_t i = 1; i < kNbChamps; ++i) v[i] = TrimEnd(d.buf.*fields[i].buffer);
}

void VersTampons(CgData& d, const Valeurs& v) {
  d.Blank(CgFile::IB);
  const auto fields = CgDesc(CgFile::IB).fields;
  for (std::size_t i = 0; i < kNbChamps; ++i) (d.buf.*fields[i].buffer).Pose(v[i]);
}

// Whether step i is asked; when not, the value it takes.
bool Demande(std::size_t i, Valeurs& v) {
  // Besides answering, some cases change v: a step that makes no sense after an earlier answer
  // gets its fixed value here. SaisieChamps must therefore pass through the steps in order for the
  // dependent values to follow.
  if (!Offert(i)) return false;
  switch (i) {
    case kSepDatExt:
    case kAnDatExt:
      return v[kDatExt] == "O";
    case kFusLibDet:
      if (Entier(v[kLibDet]) > 0) return true;
      v[i] = "N";
      return false;
    case kDebNeg:
      if (v[kDCSep] == "O") return true;
      // A single amounts column forces the flag for debits noted negatively to "O", and the case
      // below empties the credit column's number.
      v[i] = "O";
      return false;
    case kColCred:
      if (v[kDCSep] == "O") return true;
      v[i].clear();
      return false;
    case kTvaBS:
    case kTvaImmo:
    case kTN:
    case kTR:
      return v[kCalTva] == "O";
    default:
      return true;
  }
}

// The step the up arrow returns to from step i (kNCBQ: the bank account).
std::size_t Remonte(std::size_t i, const Valeurs& v) {
  // For the steps named here, i - 1 can be one that Demande skips; going back to it would send the
  // entry straight forward to the same field. From the value date, for example, the arrow goes to
  // the year flag when a date is extracted, otherwise to the extraction flag itself.
  switch (i) {
    case kColDateVal:
      return v[kDatExt] == "O" ? kAnDatExt : kDatExt;
    case kLibDet:
      return kColLib;
    case kDCSep:
      return Entier(v[kLibDet]) > 0 ? kFusLibDet : kLibDet;
    case kColMts:
      return v[kDCSep] == "O" ? kDebNeg : kDCSep;
    case kCalTva:
      return v[kDCSep] == "O" ? kColCred : kColMts;
    default:
      return i - 1;
  }
}

bool EstColonne(std::size_t i) {
  // These fields are entered through SaiColBQ, which adds the choice by letter and the check of
  // the number.
  return i == kColDate || i == kColDateVal || i == kColLib || i == kLibDet || i == kColMts ||
         i == kColCred;
}

// Each help shown here is blanked by AideApres in the same message area, so a field added to one
// needs its case in the other.
void AideAvant(std::size_t i) {
  KySaisie ks;
  const std::string& nom = Champs()[i].nom;
  switch (i) {
    case kTypF:
      ks.MesSR(nom, "N",
               "CSV, TXT, TAB, Etc... - Seuls les Fichiers Texte sont reconnus - Consultez le "
               "Fichier sous Excel",
               false, false);
      break;
    case kSepMt:
      ks.MesSD(nom, "N", "(. ou ,)");
      break;
    case kNbLFin:
      ks.MesSD(nom, "N", "Cas de Lignes Inutiles en Fin de Fichier - 0 Si Pas");
      break;
    case kRepFich:
      ks.MesSD(nom, "N", "Telechargez un Fichier et Copiez le Repertoire ici");
      break;
    default:
      break;
  }
}

// The help of field i leaves with it, so that the next field's row shows only its own.
void AideApres(std::size_t i) {
  KySaisie ks;
  const std::string& nom = Champs()[i].nom;
  switch (i) {
    case kTypF:
      ks.MesSR(nom, "N", "", false, false);
      break;
    case kSepMt:
    case kNbLFin:
    case kRepFich:
      ks.MesSD(nom, "N", "");
      break;
    default:
      break;
  }
}

void DessineEcran(CgData& d, std::int32_t precedent, const Valeurs& v) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("Paramètres des Intégrations Bancaires - Ecran Initial"_cp);
  std::string description = Description();
  // The screen's fields are described first; the values shown below address them by the names
  // given in that description.
  ks.Mates(description);
  for (std::size_t i = 0; i < kNbChamps; ++i) {
    if (Offert(i)) ks.ConsDon(Champs()[i].nom, v[i]);
  }
  ks.MesSD("CBQ", "B", "Suppression : Confirmez par F6 - F8 Choix par Consultation");
  if (precedent != 0) {
    // This reads the previous record into the shared buffers. PIB draws before it asks for a code,
    // and the lookup of that code then loads the bank to be worked on.
    RecordFileService().LireEnr(d.NF(CgFile::IB), precedent);
    ks.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(d.buf.CBQ, 6));
  }
}

// What PIB does after the fields: ask for the bank's code again, save, or leave the screen.
enum class Suite { Code, Enregistre, Fin };

// Steps 4 onwards: the bank account, then fields 3 to 30; `depart` is the step to begin at.
Suite SaisieChamps(CgData& d, Valeurs& v, std::size_t depart) {
  KyDec kd;
  KySaisie ks;
  std::size_t i = depart;
  while (i < kNbChamps) {
    std::int16_t tr = 0;
    if (i == kNCBQ) {
      bool choisi = false;
      std::string nom;
      SaiPC(d, "NCBQ", v[kNCBQ], false, tr, "", true, choisi, nom);
      if (EstAbandon(tr) || kd.AbandonSaisie()) return Suite::Fin;
      if (EstRetour(tr)) return Suite::Code;
      // F1 is honoured before the blank account is refused, so a save can be asked for without an
      // account; PIB makes that check again before writing.
      if (tr == kd.F1()) return Suite::Enregistre;
      if (Trim(v[kNCBQ]).empty()) {
        ks.MotifRefus("No de Compte de la Banque Obligatoire");
        continue;
      }
      ks.MesAD("NCBQ", "N", TrimEnd(nom));
      ++i;
      continue;
    }
    // A step not asked is passed over, after Demande has given it the value that goes with the
    // earlier answers.
    if (!Demande(i, v)) {
      ++i;
      continue;
    }
    const std::string& nom = Champs()[i].nom;
    AideAvant(i);
    if (EstColonne(i)) {
      // Only the detailed-label column accepts 0, its sign for "none".
      SaiColBQ(nom, v[i], tr, i == kLibDet);
    } else if (i == kTvaBS || i == kTvaImmo) {
      bool choisi = false;
      std::string intitule;
      SaiPC(d, nom, v[i], false, tr, "", true, choisi, intitule);
    } else {
      ks.Sai(nom, v[i], tr, false, "[]", "B");
    }
    AideApres(i);
    if (EstAbandon(tr) || kd.AbandonSaisie()) return Suite::Fin;
    // The up arrow, like Page Up and F1, is handled before the check on the decimal separator,
    // which therefore applies only when moving forward.
    if (tr == kd.FH()) {
      i = Remonte(i, v);
      continue;
    }
    if (tr == kd.PH()) return Suite::Code;
    if (tr == kd.F1()) return Suite::Enregistre;
    if (i == kSepMt && Trim(v[i]) != "," && Trim(v[i]) != ".") {
      ks.MotifRefus(
          "S\xE9parateur des D\xE9"
          "cimales Incorrect : . ou ,");
      continue;
    }
    ++i;
  }
  // Validating the last field has the same effect as F1: the bank is saved.
  return Suite::Enregistre;
}

}  // namespace

std::string ChoixNoAlphabet() {
  BracketListService bl;
  std::string lignes = "[]";
  for (char c = 'A'; c <= 'Z'; ++c) bl.AdjQList(lignes, bl.Crelist({std::string(1, c)}));
  // The list is drawn over the entry in progress, so the screen is put aside first and restored
  // once the choice is made.
  CgEcran().MemEcrSais();
  const std::int32_t n =
      CgEcran().ChoixList("Consultation No Ordre Alphabet", "[[G,1,Lettre]]", lignes);
  CgEcran().ResEcrSais();
  // The letter's rank is the column number: C gives "3". Without a choice the text is empty.
  // Columns after Z have to be typed as numbers.
  return n >= 1 && n <= 26 ? std::to_string(n) : "";
}

void SaiColBQ(const std::string& I, std::string& C, std::int16_t& TR, bool ZeroPermis) {
  KyDec kd;
  KySaisie ks;
  // A column that cannot be 0 is never proposed as 0: nothing is proposed.
  if (!ZeroPermis && Trim(C) == "0") {
    C.clear();
    ks.ConsDon(I, C);
  }
  for (;;) {
    ks.Sai(I, C, TR, false, "[]", "B");
    // After F8 the chosen number goes through the same checks as a typed one. Leaving the list
    // without choosing empties the field, which is then refused and asked again.
    if (TR == kd.F8()) {
      C = ChoixNoAlphabet();
      ks.ConsDon(I, C);
    }
    // These keys leave before the check, so C may come back blank or invalid and the caller has to
    // look at TR first.
    if (EstAbandon(TR) || kd.AbandonSaisie() || EstRetour(TR) || TR == kd.F1()) return;
    const std::string t = Trim(C);
    // Blank text is refused even where 0 is allowed: "no column" has to be entered as 0.
    bool entier = !t.empty();
    for (char ch : t) entier = entier && ch >= '0' && ch <= '9';
    if (!entier || (std::atoi(t.c_str()) == 0 && !ZeroPermis)) {
      ks.MotifRefus(ZeroPermis
                        ? "No de Colonne Incorrect : de 0 (si Pas) \xE0 99 - F8 Choix par Lettre"
                        : "No de Colonne Obligatoire : de 1 \xE0 99 - F8 Choix par Lettre");
      continue;
    }
    ks.ConsDon(I, C);
    return;
  }
}

std::string ChoixIB(CgData& d) {
  BracketListService bl;
  RecordFileService rf;
  std::string numeros;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::IB), "", numeros, false);
  std::string lignes = "[]";
  const std::int32_t n = bl.NbListe(numeros);
  for (std::int32_t k = 1; k <= n; ++k) {
    std::string no;
    bl.ElemListe(numeros, k, no);
    // Each bank is read into the shared buffers to get its code and account, so after this list
    // they no longer hold what they held before.
    rf.LireEnr(d.NF(CgFile::IB), std::atoi(no.c_str()));
    bl.AdjQList(lignes, bl.Crelist({FitLeft(d.buf.CBQ, 6), FitLeft(d.buf.NCBQ, 10)}));
  }
  CgEcran().MemEcrSais();
  const std::int32_t choix =
      CgEcran().ChoixList("Consultation Fichier IB",
                          "[[G,6,Code de la Banque],[G,10,No de Compte de la Banque]]", lignes);
  CgEcran().ResEcrSais();
  // Covers both a list left without a choice and an empty list of banks.
  if (choix < 1 || choix > bl.NbListe(lignes)) return "";
  std::string ligne, code;
  bl.ElemListe(lignes, choix, ligne);
  bl.ElemListe(ligne, 1, code);
  return FitLeft(code, 6);
}

// Beside a stored bank's account, what typing it shows: its name ("Inconnu" when the chart has
// it no more). The chart's record is read on its own: the bank's record stays where it was.
static std::string NomCompteBanque(CgData& d, const std::string& compte) {
  if (Trim(compte).empty()) return "";
  bool trouve = false;
  // The key is brought to 10 characters, the width of the account number, before the chart is
  // searched.
  KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(Trim(compte), 10), d.NF(CgFile::Pc), trouve);
  return trouve ? TrimEnd(d.buf.NOMPC) : "Inconnu";
}

// Each turn asks for a bank code, loads that bank if it exists, runs the fields through
// SaisieChamps, then saves and starts again on a blank code. v carries the values from one stage
// to the next and is reset only after a save or a deletion.
void PIB(CgData& d) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  UpdateNotices notices;
  std::int32_t precedent = 0;
  Valeurs v(kNbChamps);
  Defauts(v);
  bool nouvel = true;
  std::size_t reprise = 0;  // the step the screen goes back to after a refused save
  for (;;) {
    if (nouvel) {
      DessineEcran(d, precedent, v);
      nouvel = false;
    }
    std::int16_t tr = 0;
    // After a refused save the code is not asked again and the record is not reloaded, so what was
    // typed is still there when the faulty field is entered.
    if (reprise == 0) {
      ks.Sai("CBQ", v[0], tr, false, "[]", "B");
      if (tr == kd.F8()) {
        const std::string choix = ChoixIB(d);
        v[0] = choix;
        ks.ConsDon("CBQ", v[0]);
        if (Trim(choix).empty()) continue;
      }
      if (EstAbandon(tr) || kd.AbandonSaisie() || EstRetour(tr) || Trim(v[0]).empty()) {
        break;
      }
    }
    const std::string cle = FitLeft(Trim(v[0]), 6);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::IB), cle, d.NF(CgFile::IB), trouve);
    // The record's position is taken straight after the lookup and kept in e, because other
    // records are read before the save or the deletion uses it. For a new bank it is 0.
    const std::int32_t e = trouve ? rf.LocFich(d.NF(CgFile::IB)) : 0;
    if (reprise == 0) {
      const bool f6 = tr == kd.F6();
      if (trouve) {
        // Only a stored bank replaces the values. An unknown code typed after going back from the
        // fields keeps those on the screen, as a starting point for the new bank.
        DepuisTampons(d, v);
        for (std::size_t i = 1; i < kNbChamps; ++i) {
          if (Offert(i)) ks.ConsDon(Champs()[i].nom, v[i]);
        }
        ks.MesAD("CBQ", "I", f6 ? "Suppression" : "Modification");
      } else {
        ks.MesAD("CBQ", "B", "Création"_cp);
      }
      // The account field shows a stored bank's account, or the one left from the bank before.
      ks.MesAD("NCBQ", "N", NomCompteBanque(d, v[kNCBQ]));
      if (f6 && trouve) {
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        // Deletion needs both the yes and the Enter key; any other answer goes back to the code
        // with the record intact.
        if (oui && t == kd.CR()) {
          d.Supprime(CgFile::IB, e);
          // The previous-record number is dropped, as it may be that of the bank just deleted and
          // DessineEcran would read it.
          precedent = 0;
          Defauts(v);
          nouvel = true;
        }
        continue;
      }
      ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
    }
    // Entry starts at the account, or at the field a refused save pointed to. reprise is then
    // cleared, so it serves for one pass only.
    const Suite s = SaisieChamps(d, v, reprise == 0 ? kNCBQ : reprise);
    reprise = 0;
    if (s == Suite::Fin) break;
    if (s == Suite::Code) continue;
    // The save. A blank separator would leave every statement unreadable, one that is also the
    // decimal separator cuts every amount in two, and a bank without its account would post
    // every operation on a blank account: each is refused and its field asked again.
    const std::string sep = Trim(v[kSep]);
    if (sep == "," && Trim(v[kSepMt]) == ",") {
      CgEcran().Message(
          "Information", "Incompatibilité"_cp,
          "Le @Separateur de Données@ est le meme que celui des @Décimales@ cela pose un "
          "Probleme. Veuillez réimporter un fichier en changeant l'un des deux parametres et "
          "modifiez le parametrage. Si cela n'est pas possible veuillez contacter Quorvane"_cp);
      reprise = kSep;
      continue;
    }
    if (sep.empty()) {
      ks.MesSD("SepBQ", "N", "Separateur Obligatoire (T si Tab)");
      reprise = kSep;
      continue;
    }
    if (Trim(v[kNCBQ]).empty()) {
      ks.MesAD("NCBQ", "I", "No de Compte de la Banque Obligatoire");
      reprise = kNCBQ;
      continue;
    }
    v[0] = cle;
    // An existing bank is read again at its own position before its fields are replaced, since the
    // entry has read other records in between.
    if (trouve) rf.LireEnr(d.NF(CgFile::IB), e);
    VersTampons(d, v);
    // The number returned is kept for the next drawing, where DessineEcran shows that bank as the
    // previous record.
    precedent = trouve ? d.Modifie(CgFile::IB, e) : d.Cree(CgFile::IB);
    v[0].clear();
    Defauts(v);
    nouvel = true;
  }
}

}  // namespace ky
