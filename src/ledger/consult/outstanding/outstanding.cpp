// Outstanding items of accounts (see outstanding.h).
#include "ledger/consult/outstanding/outstanding.h"

#include <algorithm>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Prints the outstanding balance of selected accounts, telling apart treasury items not yet due.
// EdtEnc asks for the account selections and the print date, then EdtEncBornes reads each account,
// has CalEncours sum its movements, prints its line and closes each selection with a subtotal. An
// account's record must be in the Pc buffers before CalEncours and LigneCompte run.
const char* const kTitre = "EDITION DES ENCOURS DES COMPTES";

std::string Cadre() {
  // LigneCompte and EdtSTotalEnc write to these columns by their ids (NCM, NomCpt, S, F, E, T), so
  // an id must be changed in all of them together.
  return "[PS,1,[[@Compte,[NCM,No,A,10,G],[NomCpt,Nom,A,40,G],[S,Solde,M,12,2,D]],"
         "[@Trésorerie Non Echue,[F,Non Soldé,M,12,2,D],[E,Soldé,M,12,2,D]],"
         "[T,En Cours,M,12,2,D]],[S,E,F,T]]"_cp;
}

// -0.0 (a zero negated) is shown and packed as 0.
double SansMoinsZero(double x) { return x + 0.0; }

// The movement in the Ecrit buffers added to the account's amounts.
void AjouteMouvement(const CgData& d, bool lettrable, const std::vector<std::string>& tresorerie,
                     std::int32_t jourEdt, EncoursCompte& r) {
  const CgBuffers& b = d.buf;
  // A lettering date counts only on an account that allows lettering.
  const bool lettre = lettrable && dates::Unpack(b.DATLETM) != 0;
  std::int32_t echeance = dates::Unpack(b.DATEVM);
  // A movement without a due date is due on its own date.
  if (echeance == 0) echeance = dates::Unpack(b.DATM);
  const bool tresor = std::find(tresorerie.begin(), tresorerie.end(), b.CODJAM) != tresorerie.end();
  const double montant = KyNbCh::CVD(b.MTM);
  // Due strictly after the print date: an item due that very day is no longer counted as not due.
  const bool nonEchu = tresor && echeance > jourEdt;
  // An open movement goes into S, and into F as well if it is a treasury item not yet due. A
  // lettered one counts only in the latter case, in E. Imprime is set even if the amounts then
  // cancel out.
  if (!lettre) {
    r.S = SommeSens(r.S, b.SENSM, montant);
    r.Imprime = true;
    if (nonEchu) r.F = SommeSens(r.F, b.SENSM, montant);
  } else if (nonEchu) {
    r.E = SommeSens(r.E, b.SENSM, montant);
    r.Imprime = true;
  }
}

// Prints the line of the account in the Pc buffers.
void LigneCompte(const CgData& d, const EncoursCompte& r) {
  KyImp imp;
  imp.ACol("NCM", TrimEnd(d.buf.NCPC), "@", false, 0, true);
  imp.ACol("NomCpt", TrimEnd(d.buf.NOMPC), "@", false, 0, true);
  if (!KyNbCh::Zero(r.S, 2)) imp.AColM("S", r.S, "@");
  // F and E are shown with their sign turned, so that the printed columns add up to T.
  if (!KyNbCh::Zero(r.F, 2)) imp.AColM("F", SansMoinsZero(-r.F), "@");
  if (!KyNbCh::Zero(r.E, 2)) imp.AColM("E", SansMoinsZero(-r.E), "@");
  imp.AColM("T", r.T(), "@");
  imp.Elc();
}

// A new page when fewer than 4 lines are left.
void PlacePourTotal() {
  KyDec kd;
  if (kd.NLI() - kd.LI() < 4) KyImp().SautPage();
}

}  // namespace

// With S = 1000, F = -400 and E = 0, the result is 1400, printed as 1000 + 400.
double EncoursCompte::T() const { return SansMoinsZero(KyNbCh::FA(S - F - E, 2)); }

std::vector<std::string> JournauxTresorerie(CgData& d) {
  std::vector<std::string> r;
  KyBa ba;
  std::string k;
  std::int32_t e = 0;
  std::int16_t st = 0;
  // The empty key starts the walk at the first journal.
  for (ba.RGen(d.NBa(CgIndex::Ja), k, e, st); st != StatutBa::Absent;
       ba.Suiv(d.NBa(CgIndex::Ja), k, e, st)) {
    d.Lire(CgFile::Ja, e);
    // Padded to 6 because AjouteMouvement compares it whole with the movement's journal code.
    if (d.buf.JALTRES == "O") r.push_back(FitLeft(d.buf.CODJA, 6));
  }
  return r;
}

// Goes through the account's movements in the index, reading each into the Ecrit buffers. The
// account's number and lettering flag are taken from the Pc buffers beforehand.
EncoursCompte CalEncours(CgData& d, const std::vector<std::string>& Tresorerie,
                         std::int32_t JourEdt) {
  EncoursCompte r;
  const std::string compte = FitLeft(d.buf.NCPC, 10);
  const bool lettrable = d.buf.CPTLET == "O";
  const std::string prefixe = "O" + compte;
  KyBa ba;
  std::string k = prefixe;
  std::int32_t e = 0;
  std::int16_t st = 0;
  for (ba.RGen(d.NBa(CgIndex::Ecrcpt), k, e, st);
       st != StatutBa::Absent && k.compare(0, prefixe.size(), prefixe) == 0;
       ba.Suiv(d.NBa(CgIndex::Ecrcpt), k, e, st)) {
    d.Lire(CgFile::Ecrit, e);
    // Stops if the record read does not belong to the account, whatever its key says.
    if (d.buf.NCM != compte) break;
    AjouteMouvement(d, lettrable, Tresorerie, JourEdt, r);
  }
  return r;
}

void EdtSTotalEnc(const std::string& Libelle, std::int16_t Niveau) {
  KyImp imp;
  BracketListService bl;
  // The same total level goes to the four amount columns: 1 for a selection, 2 for the general
  // total.
  const std::string n = std::to_string(Niveau);
  imp.TraitCol("[S,E,F,T]", true, false, 0);
  // The label stands in the wide name column, whole, not across the number column's rule.
  imp.EdSTotal("[[" + bl.Crelist({"NomCpt", Libelle.substr(0, 40)}) + "],[[S," + n + "],[E," + n +
                   "],[F," + n + "],[T," + n + "]]]",
               "+", true, 0);
  imp.Lvt(1);
}

void EdtEncBornes(CgData& d, const std::string& ListeBornages, const std::string& DATEDT) {
  KyDec kd;
  KyImp imp;
  BracketListService bl;
  DateService ds;
  const std::int32_t jourEdt = ds.DateTexteNo(DATEDT);
  // Read once, as the list of treasury journals is the same for the whole edition.
  const std::vector<std::string> tresorerie = JournauxTresorerie(d);
  kd.NCE() = kTitre;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE() + " AU " + DATEDT, "G", true);
  imp.CadrEdt(Cadre());
  const std::vector<BornageSelection> bornages = BornagesSelection(ListeBornages);
  for (const BornageSelection& b : bornages) {
    // A selection without accounts prints no subtotal.
    if (b.comptes.empty()) continue;
    for (const std::int32_t e : b.comptes) {
      d.Lire(CgFile::Pc, e);
      const EncoursCompte r = CalEncours(d, tresorerie, jourEdt);
      // Accounts with neither an open movement nor a lettered one still to fall due are left out.
      if (!r.Imprime) continue;
      LigneCompte(d, r);
      // On abandon the edition is still closed, but without subtotals.
      if (kd.Abandon()) {
        imp.CloEdt(false);
        return;
      }
      if (kd.LI() + 3 > kd.NLI()) imp.SautPage();
    }
    PlacePourTotal();
    EdtSTotalEnc("De " + TrimEnd(b.debut) + " à "_cp + TrimEnd(b.fin), 1);
  }
  // With a single selection the general total would repeat its subtotal.
  if (bornages.size() > 1) {
    PlacePourTotal();
    EdtSTotalEnc("TOTAL GENERAL", 2);
  }
  imp.EdtFinCadre("[]", true);
  imp.CloEdt(false);
}

void EdtEnc(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = kTitre;
  std::string options = "[MVT,¬TITRE]"_cp, liste = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  std::string DATEDT = kd.Dat();
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs = "[[DATEDT,DATE D'EDITION,D]]";
  s.Mates(champs);
  s.ConsDon("DATEDT", DATEDT);
  s.AffSL(2);
  std::string bloc =
      "[Attention : Les règlements lettrés n'étant pas repris lors de la clôture,"
      "Annuelle il convient de reprendre Manuellement les Soldes Non Echus,"
      "dans les comptes du type Effets à Recevoir; Chèques à Encaisser; etc...]"_cp;
  s.AffBloc("N", bloc, "S", false, true);
  std::int32_t no = ds.DateTexteNo(DATEDT);
  s.SaiD("DATEDT", DATEDT, tr, no, "B");
  // Leaving the date entry ends here, before anything is printed.
  if (EstRetour(tr) || kd.AbandonSaisie()) return;
  EdtEncBornes(d, liste, DATEDT);
}

}  // namespace ky
