// The keyword rules of a bank: the screen "Saisie des Mots Clés" and the list of a bank's rules.
#include <cstdlib>
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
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

// The screen's values, apart from the record's buffers.
struct Regle {
  // The two yes/no values are kept as "O" or "N", the form the record's fields are compared with
  // and the entry fields receive.
  std::string code, no, mots, supMots = "N", supSuite = "N", nature, compte, libSub;
};

// The first name of each group is the one Sai, ConsDon, MesSD and MesAD are given below, so a
// field renamed here must be renamed in those calls too. The text is built once, on the first
// call.
const std::string& Description() {
  static const std::string d =
      "[[CBEBQ,Code Banque,A,6],[NoEBQ,No Ordre,A,4],[MotsEIB,Mot Clé du Libellé,A,100],"
      "[SupMotsEIB,Supprimer ses Occurences,B],[SupSuiteMotsEIB,Supprimer la Suite aussi,B],"
      "[CNatDocEIB,Code Nature de Document (Rien si Pas),A,6],"
      "[NCEIB,No de Compte (Rien si Pas),A,10],"
      "[LibSubEIB,Libellé de Substitution (Rien si Pas),A,40]]"_cp;
  return d;
}

// Takes one to four digits once trimmed: " 12 " gives 12, while "", "-5" and "12345" are refused
// and leave n as it was. The limit of four digits also keeps atoi within range.
bool Entier(const std::string& s, std::int32_t& n) {
  const std::string t = Trim(s);
  if (t.empty() || t.size() > 4) return false;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  n = std::atoi(t.c_str());
  return true;
}

// Needs n between 0 and 9999: 40 gives "0040", but a fifth digit would make the unsigned count of
// zeros wrap round.
std::string QuatreChiffres(std::int32_t n) {
  std::string s = std::to_string(n);
  return std::string(4 - s.size(), '0') + s;
}

// The order number proposed for a bank: its last rule's number plus 10; when that passes 9999
// (or the last number is no number), the first 4-digit number the bank does not use.
std::string OrdrePropose(CgData& d, const std::string& code) {
  BracketListService bl;
  std::string numeros;
  // Lists the record numbers of the rules under this bank's code. The last one is taken as the
  // last rule, so the proposal rests on the order of this list.
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::EIB), FitLeft(code, 6), numeros, false);
  const std::int32_t n = bl.NbListe(numeros);
  if (n == 0) return "0010";
  std::string no;
  bl.ElemListe(numeros, n, no);
  RecordFileService().LireEnr(d.NF(CgFile::EIB), std::atoi(no.c_str()));
  std::int32_t dernier = 0;
  // A last rule 0040 proposes 0050 and 9985 proposes 9995; 9990 would give 10000, so the search
  // below takes over.
  if (Entier(d.buf.NoEBQ, dernier) && dernier + 10 <= 9999) return QuatreChiffres(dernier + 10);
  // The tens are tried first, from 0010 to 9990, then 9991 to 9999 one by one. The step has to
  // drop to 1 at 9990, or the loop would end there.
  for (std::int32_t k = 10; k <= 9999; k += k < 9990 ? 10 : 1) {
    bool pris = false;
    KyBa().LectCle(d.NBa(CgIndex::EIB), FitLeft(code, 6) + QuatreChiffres(k), d.NF(CgFile::EIB),
                   pris);
    if (!pris) return QuatreChiffres(k);
  }
  // With every candidate taken the field starts empty, and EntEIB does not go past it until a
  // number is entered or chosen.
  return "";
}

void Montre(const Regle& r) {
  KySaisie ks;
  ks.ConsDon("MotsEIB", r.mots);
  ks.ConsDon("SupMotsEIB", r.supMots);
  ks.ConsDon("SupSuiteMotsEIB", r.supSuite);
  ks.ConsDon("CNatDocEIB", r.nature);
  ks.ConsDon("NCEIB", r.compte);
  ks.ConsDon("LibSubEIB", r.libSub);
}

// The name of an account for the screen ("" when it is not in the chart, which is recorded).
std::string NomCompte(CgData& d, const std::string& compte) {
  const std::string n = Trim(compte);
  bool trouve = false;
  // The key holds 10 characters, so a longer account is treated as unknown without a lookup.
  if (n.size() <= 10) KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(n, 10), d.NF(CgFile::Pc), trouve);
  if (!trouve) {
    SystemFileService().Anomalie(n + " Inconnu ", "CalNomPCetTva", true);
    return "";
  }
  return TrimEnd(d.buf.NOMPC);
}

// Tells EntEIB how the entry of the fields ended: back to the bank code, save the rule, or leave
// the screen.
enum class Suite { Code, Enregistre, Fin };

// Steps 5 to 8: keyword, the two yes/no fields, nature, account, substitute label.
Suite SaisieChamps(CgData& d, Regle& r) {
  KyDec kd;
  KySaisie ks;
  int etape = 0;
  for (;;) {
    std::int16_t tr = 0;
    switch (etape) {
      case 0:
        ks.Sai("MotsEIB", r.mots, tr, false, "[]", "B");
        break;
      case 1:
        ks.Sai("SupMotsEIB", r.supMots, tr, false, "[]", "B");
        break;
      case 2:
        ks.Sai("SupSuiteMotsEIB", r.supSuite, tr, false, "[]", "B");
        break;
      case 3:
        ks.MesSD("CNatDocEIB", "N", "F8 Choix par Consultation");
        ks.Sai("CNatDocEIB", r.nature, tr, false, "[]", "B");
        break;
      case 4: {
        bool choisi = false;
        std::string nom;
        SaiPC(d, "NCEIB", r.compte, true, tr, "", true, choisi, nom);
        break;
      }
      default:
        ks.Sai("LibSubEIB", r.libSub, tr, false, "[]", "B");
        break;
    }
    // Tested before the other keys, so an abandoned entry can neither move to another field nor
    // lead to a save.
    if (EstAbandon(tr) || kd.AbandonSaisie()) return Suite::Fin;
    if (tr == kd.FH()) {
      if (etape == 0) return Suite::Code;
      --etape;
      continue;
    }
    if (tr == kd.PH()) return Suite::Code;
    // F1 ends the entry from whichever field is in hand; the fields after it keep the values they
    // already have.
    if (tr == kd.F1()) return Suite::Enregistre;
    if (etape == 3) {
      if (tr == kd.F8()) {
        ChoixDocG(d, r.nature);
        if (!Trim(r.nature).empty()) ks.ConsDon("CNatDocEIB", r.nature);
      }
      // An empty nature is accepted. A code typed or picked with F8 must exist, otherwise the same
      // field is asked again.
      if (!Trim(r.nature).empty()) {
        bool existe = false;
        KyBa().LectCle(d.NBa(CgIndex::DOCG), FitLeft(Trim(r.nature), 6), d.NF(CgFile::DOCG),
                       existe);
        if (!existe) continue;
      }
    }
    // An unknown account does not hold up the entry: NomCompte records it and an empty name is
    // shown.
    if (etape == 4 && !Trim(r.compte).empty()) ks.MesAD("NCEIB", "Bleu", NomCompte(d, r.compte));
    if (etape == 5) return Suite::Enregistre;
    ++etape;
  }
}

}  // namespace

// Reads each rule of the bank into d.buf to build its row, so the caller's buffer is overwritten.
// Gives back the order number on 4 characters, or "" when nothing is chosen.
std::string ChoixEIB(CgData& d, const std::string& CodeBanque) {
  BracketListService bl;
  RecordFileService rf;
  std::string numeros;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::EIB), FitLeft(CodeBanque, 6), numeros, false);
  std::string lignes = "[]";
  const std::int32_t n = bl.NbListe(numeros);
  for (std::int32_t k = 1; k <= n; ++k) {
    std::string no;
    bl.ElemListe(numeros, k, no);
    rf.LireEnr(d.NF(CgFile::EIB), std::atoi(no.c_str()));
    const CgBuffers& b = d.buf;
    bl.AdjQList(
        lignes,
        bl.Crelist({FitLeft(b.CBEBQ, 6), FitLeft(b.NoEBQ, 4), FitLeft(b.MotsEIB, 40),
                    b.SupMotsEIB == "O" ? "OUI" : "NON", b.SupSuiteMotsEIB == "O" ? "OUI" : "NON",
                    FitLeft(b.CNatDocEIB, 6), FitLeft(b.NCEIB, 10), FitLeft(b.LibSubEIB, 40)}));
  }
  CgEcran().MemEcrSais();
  const std::int32_t choix = CgEcran().ChoixList(
      "Consultation Fichier EIB",
      "[[G,6,Code Banque],[D,4,No Ordre],[G,40,Mots Clés],[G,3,Sup],[G,3,Sup Suite],"
      "[G,6,Nature Document],[G,10,No Compte],[G,40,Libellé de Substitution]]"_cp,
      lignes);
  CgEcran().ResEcrSais();
  if (choix < 1 || choix > bl.NbListe(lignes)) return "";
  std::string ligne, no;
  bl.ElemListe(lignes, choix, ligne);
  // The second column of the row is the order number; moving the columns means changing this
  // index.
  bl.ElemListe(ligne, 2, no);
  return FitLeft(no, 4);
}

// Each turn of the outer loop handles one rule, with Mot as the proposed keyword of every new one.
// CodeBanque changes only after a save. The buffers of d are reused throughout, which is why IBAp
// reads its bank again afterwards.
void EntEIB(CgData& d, std::string& CodeBanque, const std::string& Mot) {
  KyDec kd;
  KySaisie ks;
  RecordFileService rf;
  UpdateNotices notices;
  // Record number of the rule last saved, shown at the bottom of the next blank screen; 0 when
  // there is none to show.
  std::int32_t precedent = 0;
  Regle r;
  r.code = TrimEnd(CodeBanque);
  bool nouvel = true;
  for (;;) {
    // The screen is reset only at the start and after a save or a deletion, so going back to the
    // bank code keeps what was typed.
    if (nouvel) {
      r.no = "0010";
      r.mots = Mot;
      r.supMots = r.supSuite = "N";
      r.nature.clear();
      r.compte.clear();
      r.libSub.clear();
      ks.EffaceEcran(false);
      ks.Titre("Saisie des Mots Clés - Ecran Initial"_cp);
      std::string description = Description();
      ks.Mates(description);
      ks.ConsDon("CBEBQ", r.code);
      Montre(r);
      if (precedent != 0) {
        rf.LireEnr(d.NF(CgFile::EIB), precedent);
        ks.MesBasEcran("B", "Enregistrement Précédent "_cp + FitLeft(d.buf.CBEBQ, 6) +
                                FitLeft(d.buf.NoEBQ, 4));
      }
      nouvel = false;
    }
    // The bank code.
    std::int16_t tr = 0;
    ks.Sai("CBEBQ", r.code, tr, false, "[]", "B");
    if (EstAbandon(tr) || kd.AbandonSaisie() || EstRetour(tr) || Trim(r.code).empty()) {
      break;
    }
    const std::string code = FitLeft(Trim(r.code), 6);
    // Worked out again each time the code is confirmed, since the proposal depends on the bank.
    r.no = OrdrePropose(d, code);
    ks.ConsDon("NoEBQ", r.no);
    // The order number.
    bool trouve = false;
    std::int32_t e = 0;
    bool versCode = false;
    for (;;) {
      ks.MesSD("NoEBQ", "B", "Suppression : Confirmez par F6 - F8 Consultation");
      ks.Sai("NoEBQ", r.no, tr, false, "[]", "B");
      if (EstAbandon(tr) || kd.AbandonSaisie()) break;
      if (tr == kd.F8()) {
        r.no = ChoixEIB(d, code);
        ks.ConsDon("NoEBQ", r.no);
        if (Trim(r.no).empty()) continue;
      }
      std::int32_t n = 0;
      if (!Entier(r.no, n)) continue;
      if (EstRetour(tr)) {
        versCode = true;
        break;
      }
      KyBa().LectCle(d.NBa(CgIndex::EIB), code + FitLeft(Trim(r.no), 4), d.NF(CgFile::EIB), trouve);
      break;
    }
    // The break above leaves only the inner loop, so the abandon is tested again to leave the
    // screen.
    if (EstAbandon(tr) || kd.AbandonSaisie()) break;
    if (versCode) continue;
    const bool f6 = tr == kd.F6();
    if (trouve) {
      // The record number is kept now because the entry of the fields makes other lookups before
      // the rule is replaced or deleted.
      e = rf.LocFich(d.NF(CgFile::EIB));
      const CgBuffers& b = d.buf;
      r.mots = TrimEnd(b.MotsEIB);
      r.supMots = b.SupMotsEIB == "O" ? "O" : "N";
      r.supSuite = b.SupSuiteMotsEIB == "O" ? "O" : "N";
      r.nature = TrimEnd(b.CNatDocEIB);
      r.compte = TrimEnd(b.NCEIB);
      r.libSub = TrimEnd(b.LibSubEIB);
      Montre(r);
      ks.MesAD("NoEBQ", "I", f6 ? "Suppression" : "Modification");
    } else {
      ks.MesAD("NoEBQ", "B", "Création"_cp);
    }
    if (f6 && trouve) {
      bool oui = false;
      std::int16_t t = 0;
      ks.SaiLON(oui, t, "B");
      // Deletion needs both a yes and the Enter key; any other answer returns to the bank code
      // with the rule untouched.
      if (oui && t == kd.CR()) {
        d.Supprime(CgFile::EIB, e);
        // The deleted rule may be the one last saved, so its number must not be read again for the
        // bottom line.
        precedent = 0;
        nouvel = true;
      }
      continue;
    }
    ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
    const Suite s = SaisieChamps(d, r);
    if (s == Suite::Fin) break;
    if (s == Suite::Code) continue;
    // The save: a rule that exists is replaced where it is.
    if (trouve) rf.LireEnr(d.NF(CgFile::EIB), e);
    // The buffer is emptied before the fields are set, so nothing from the lookups made during the
    // entry reaches the saved rule.
    d.Blank(CgFile::EIB);
    CgBuffers& b = d.buf;
    b.CBEBQ.Pose(code);
    b.NoEBQ.Pose(Trim(r.no));
    b.MotsEIB.Pose(r.mots);  // its first 40 characters
    b.SupMotsEIB.Pose(r.supMots);
    b.SupSuiteMotsEIB.Pose(r.supSuite);
    b.CNatDocEIB.Pose(Trim(r.nature));
    b.NCEIB.Pose(Trim(r.compte));
    b.LibSubEIB.Pose(r.libSub);
    precedent = trouve ? d.Modifie(CgFile::EIB, e) : d.Cree(CgFile::EIB);
    CodeBanque = code;
    nouvel = true;
  }
}

}  // namespace ky
