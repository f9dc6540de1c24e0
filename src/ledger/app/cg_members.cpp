// The members of the ledger's public class, in slot order: the start members, the record codecs,
// then the menu programs, list hooks and posting-buffer members. Each one only forwards to its
// procedure. A program whose procedure is not part of the library yet has no member, so the
// shell reports it as not installed.
#include <span>
#include <string>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/analytic/reports/ana_reports.h"
#include "ledger/analytic/repsec/repsec.h"
#include "ledger/app/KyCG.h"
#include "ledger/app/cg_state.h"
#include "ledger/balance/balance_print.h"
#include "ledger/budget/budget.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/account/account.h"
#include "ledger/consult/ageing/ageing.h"
#include "ledger/consult/checks/checks_screen.h"
#include "ledger/consult/outstanding/outstanding.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/chart/cg_renumber.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/interface/bank/screen/bank_screens.h"
#include "ledger/interface/imports/adresses.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/fees/fees.h"
#include "ledger/letters/register/register.h"
#include "ledger/setup/cg_chart_listing.h"
#include "ledger/setup/cg_duplicate.h"
#include "ledger/yearend/bilan/bilan.h"
#include "ledger/yearend/closing/closing.h"
#include "ledger/yearend/exports/exports.h"
#include "ledger/yearend/fec/fec.h"
#include "ledger/yearend/history/history.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/sysfile/SystemFileService.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

void Need(std::span<Value> a, std::size_t n, const char* member) {
  if (a.size() < n) {
    throw KyError(kErrBadArgument, std::string(member) + " : " + std::to_string(n) + " argument(s)",
                  "KyCG");
  }
}

// A menu program: the member name ends in "·". It does not run when the parameter reading that
// preceded it refused the program; the menu then comes back.
template <class F>
void Programme(MemberTable& m, const std::string& name, F run) {
  m.Method<KyCG>(name, [run](KyCG&, std::span<Value>) -> Value {
    if (!cgapp::ProgrammeRefuse()) run(KyCG::Donnees());
    return {};
  });
}

// The members the shell calls at the start, and the record codecs.
void AddDemarrage(MemberTable& m) {
  // ---- Start members ------------------------------------------------------------------------
  m.Method<KyCG>("AppCg", [](KyCG& cg, std::span<Value> a) -> Value {
    Need(a, 2, "AppCg");
    cg.AppCg(AsObject(a[0]), AsObject(a[1]));
    return {};
  });
  m.Method<KyCG>("LectParamCG",
                 [](KyCG& cg, std::span<Value>) -> Value { return cg.LectParamCG(); });
  m.Method<KyCG>("ModifEntParam", [](KyCG& cg, std::span<Value> a) -> Value {
    Need(a, 1, "ModifEntParam");
    cg.ModifEntParam(AsText(a[0]));
    return {};
  });
  m.Method<KyCG>("OuvCg", [](KyCG& cg, std::span<Value>) -> Value {
    cg.OuvCg();
    return {};
  });

  // ---- Record codecs, called back by the record-file service ------------------------------
  AddCgCodecMembers(m, [](Object&) -> CgData& { return KyCG::Donnees(); });
}

// The first menu programs: the chart, the documents, the journals, the parameters, the checks.
void AddProgrammesReglage(MemberTable& m) {
  // ---- Menu programs, list hooks and posting buffer ------------------------------------------
  // In slot order. Still to come, in this order: EdtPc,
  // EditJa, EdtSJa, ConsCpt(""), EdtGL, the hooks
  // EdtEnc, EdtAcd, ModEV, EdtEch, AddCpt (built, with the imports),
  // RepSec (built),
  // EntAdresPC, EdtAdrPC, EntCour, EditCour, EnTva(""), EnTarif(""), EnTarCpt(""),
  // CalCot, OuvCot; then after EntParCG: IntegCKy("", "[]", "[]"), IntegFec,
  // Integca, IntegSorbex, IntPavlen, IntTornik, IntAdr (built), IntegEcr("", "[]",
  // "[]"), PIB, IB (IntegBanque), the hooks ProcIBInit/Av/Ap; then after VerCgM: the posting
  // buffer OuvTampCG, EnrTampCG (16 arguments), CloTampCG. Hooks and EnrTampCG pass their
  // arguments by reference, unchanged.
  Programme(m, "EntPC·"_cp, [](CgData& d) { EntPCMenu(d); });
  Programme(m, "SupBPc·"_cp, [](CgData& d) { SupBPc(d); });
  Programme(m, "ModNop·"_cp, [](CgData& d) {
    KySaisie s;
    s.EffaceEcran(false);
    s.Titre("SUBSTITUTION DE NOS DE COMPTES DANS COMPTA K-Y");
    s.DimensionFeuille(50, 80);
    ModNop(d);
  });
  Programme(m, "EntDocG·"_cp, [](CgData& d) {
    std::string code;
    EntDocG(d, code);
  });
  // The journals and their columns: the screen sends the notices of an updating program.
  Programme(m, "EntJa·"_cp, [](CgData& d) { EntJa(d, ""); });
  Programme(m, "EntParCG·"_cp, [](CgData& d) { EntParCG(d); });
  // The piece-number index rebuild runs between the notices of an updating program (it sends
  // them itself); the checks only read.
  Programme(m, "RecEcrP·"_cp, [](CgData& d) { RecEcrP(d); });
  Programme(m, "VerCg·"_cp, [](CgData& d) { VerCg(d); });
  Programme(m, "VerCgM·"_cp, [](CgData& d) { VerCgM(d); });
}

// The interface buffer, for the applications that post through it.
void AddTamponInterface(MemberTable& m) {
  // ---- The interface buffer, for the applications that post through it -----------------------
  // OuvTampCG answers false when the user kept an earlier buffer not yet integrated: the caller
  // stops. EnrTampCG gives back its label list (consumed) and answers "" or, for a movement it
  // refused, the reason, also recorded as an anomaly that the user sees. CloTampCG answers the
  // number of records written, end record included.
  // The buffer is written whole under a name of its own and put in place at CloTampCG: an
  // application stopped while it posts leaves no buffer cut short.
  m.Method<KyCG>("OuvTampCG", [](KyCG&, std::span<Value>) -> Value { return OuvTampCGEntier(); });
  m.Method<KyCG>("EnrTampCG", [](KyCG&, std::span<Value> a) -> Value {
    Need(a, 16, "EnrTampCG");
    std::string ll = AsText(a[8]);
    const TampEnrStatut s =
        EnrTampCG(AsText(a[0]), AsText(a[1]), AsText(a[2]), AsText(a[3]), AsText(a[4]),
                  AsText(a[5]), AsText(a[6]), AsText(a[7]), ll, AsText(a[9]), AsDouble(a[10]),
                  AsText(a[11]), AsText(a[12]), AsText(a[13]), AsText(a[14]), AsText(a[15]));
    a[8] = ll;
    if (s.Ok()) return std::string();
    SystemFileService().Anomalie("Mouvement Refusé dans le Fichier d'Interface - "_cp + s.message +
                                     " : .." + s.valeur + ".. Compte " + AsText(a[3]) + " Du " +
                                     AsText(a[2]),
                                 "EnrTampCG", true);
    return s.message;
  });
  m.Method<KyCG>("CloTampCG", [](KyCG&, std::span<Value>) -> Value {
    CloTampCG();
    return std::int64_t{CompteurTampCG()};
  });
}

// The integration of the buffer, the analytic codes, lettering, the trial balance, journal
// entry, the account listings and consultation, the journal listings.
void AddSaisieEtConsultations(MemberTable& m) {
  // ---- Members added since, in the order they came ------------------------------------------
  // The integration of the interface buffer, from the menu or chained after the programs that
  // fill the buffer: a file of its own is asked on the choice screen.
  Programme(m, "IntegCKy·"_cp, [](CgData& d) {
    std::string nom;
    IntegCKy(d, nom, "[]", "[]");
    FinIntegrationClotAn();  // the integration that ends a closing
  });
  // ---- Analytic codes: the code entry sends the notices of an updating program itself; the
  // listings only read.
  Programme(m, "EntAna·"_cp, [](CgData& d) { EntAnaMenu(d); });
  Programme(m, "EdtAna·"_cp, [](CgData& d) { EdtAna(d); });
  Programme(m, "EdtAnaR·"_cp, [](CgData& d) { EdtAnaR(d); });
  // ---- Lettering ------------------------------------------------------------------------------
  // (Their slot in the list above is to be given when the members are put in slot order.) The
  // automatic lettering of a range of accounts updates movements: it runs between the
  // notices of an updating program (it sends them itself), as does the manual lettering's
  // write-back. The three hooks are the manual list's callbacks, called by the choice list.
  Programme(m, "LetAutoCpt·"_cp, [](CgData& d) { LetAutoCpt(d); });
  Programme(m, "LetMan·"_cp, [](CgData& d) {
    std::string compte;
    LetMan(d, compte);
  });
  AddLettrageMembers(m);
  // ---- Copy of another company's chart of accounts -----------------------------------------
  Programme(m, "DuPc·"_cp, [](CgData& d) { DuPc(d); });
  // ---- Trial balance -----------------------------------------------------------------------
  Programme(m, "EdtBal·"_cp, [](CgData& d) { EdtBal(d); });
  // ---- Journal entry: it sends the notices of an updating program itself --------------------
  Programme(m, "EntEcriture·"_cp, [](CgData& d) { EntEcriture(d); });
  // ---- Chart of accounts listing ------------------------------------------------------------
  Programme(m, "EdtPc·"_cp, [](CgData& d) { EdtPc(d); });
  // ---- Outstanding items of accounts ----------------------------------------------------------
  Programme(m, "EdtEnc·"_cp, [](CgData& d) { EdtEnc(d); });
  // ---- Account consultation and general ledger ----------------------------------------------
  Programme(m, "ConsCpt·"_cp, [](CgData& d) {
    std::string compte;
    ConsCpt(d, compte);
  });
  Programme(m, "EdtGL·"_cp, [](CgData& d) { EdtGL(d); });
  // ---- Journal listings: the editions month by month, the structure of the journals (whose
  // repair of stored formulas sends the notices of an updating program itself), the totals by
  // month ---------------------------------------------------------------------------------
  Programme(m, "EditJa·"_cp, [](CgData& d) { EditJa(d); });
  Programme(m, "EdtSJa·"_cp, [](CgData& d) { EdtSJa(d); });
  Programme(m, "EdTotJa·"_cp, [](CgData& d) { EdTotJa(d); });
}

// The year-end programs, the documents register, the interest on current accounts, the
// balance sheet, the history, ageing.
void AddFinExercice(MemberTable& m) {
  // ---- Annual closing: the switch to the new exercise runs between the notices of an
  // updating program (it sends them itself); the integration of the new exercise is chained.
  Programme(m, "ClotAn·"_cp, [](CgData& d) { ClotAn(d); });
  // ---- Year-end exports: the tax-audit entries file (it only reads the ledger) -------------
  Programme(m, "Fec·"_cp, [](CgData& d) { Fec(d); });
  // ---- The documents-and-payments register: the entry screen is an update (it sends the
  // notices itself), the listing only reads -----------------------------------------------
  Programme(m, "EntReglt·"_cp, [](CgData& d) {
    std::string no;
    EntReglt(d, no);
  });
  Programme(m, "EdtReglt·"_cp, [](CgData& d) { EdtReglt(d); });
  // ---- Interest on current accounts: the posting writes the interface buffer and runs its
  // integration, which sends the notices; the simulation only reads; the default rate is a
  // one-record update --------------------------------------------------------------------
  Programme(m, "CalInt·"_cp, [](CgData& d) { CalInt(d); });
  Programme(m, "SimInt·"_cp, [](CgData& d) { SimInt(d); });
  Programme(m, "TauxInt·"_cp, [](CgData& d) {
    std::string code;
    TauxInt(d, code);
  });
  // ---- The trial balance for tax-return software (it only reads the ledger) ---------------
  Programme(m, "SortAscBilan·"_cp, [](CgData& d) { SortAscBilan(d); });
  // ---- Balance sheet: the rubrics of a period, then the summary and the detailed editions --
  Programme(m, "CalRuBil·"_cp, [](CgData& d) { CalRuBil(d); });
  Programme(m, "EdtBil·"_cp, [](CgData& d) { EdtBil(d, false); });
  Programme(m, "DetBil·"_cp, [](CgData& d) { EdtBil(d, true); });
  // ---- Year-end: the history and the prior-year balances (updating programs that send their
  // notices around each change), the transfer of the result through the interface buffer -----
  Programme(m, "CalHist·"_cp, [](CgData& d) { CalHist(d); });
  Programme(m, "RepAn1·"_cp, [](CgData& d) { RepAn1(d); });
  Programme(m, "ViRes·"_cp, [](CgData& d) { ViRes(d); });
  // ---- Ageing: the analysis by date and the due-date schedule only read; the change of a due
  // date rewrites each movement inside the notices of an updating program.
  Programme(m, "EdtAcd·"_cp, [](CgData& d) { EdtAcd(d); });
  Programme(m, "ModEV·"_cp, [](CgData& d) { ModEV(d); });
  Programme(m, "EdtEch·"_cp, [](CgData& d) { EdtEch(d); });
}

// Fee calls, letters and bank statements.
void AddCotisationsCourrierBanque(MemberTable& m) {
  // ---- Fee calls: the VAT codes, the tariffs and the account tariff lists are updates (they
  // send the notices themselves); the call writes the interface buffer and chains its
  // integration; the opening of a new period moves the list of accounts called aside
  // -----------------------------------
  Programme(m, "EnTva·"_cp, [](CgData& d) {
    std::string code;
    EnTva(d, code);
  });
  Programme(m, "EnTarif·"_cp, [](CgData& d) {
    std::string code;
    EnTarif(d, code);
  });
  Programme(m, "EnTarCpt·"_cp, [](CgData& d) {
    std::string compte;
    EnTarCpt(d, compte);
  });
  Programme(m, "CalCot·"_cp, [](CgData& d) { CalCot(d); });
  Programme(m, "OuvCot·"_cp, [](CgData& d) { OuvCot(d); });
  // ---- Letters: the addresses and the letter types are updates (they send the notices
  // themselves), the address listing only reads; the batch of letters marks the movements of
  // its letters inside an update, writes the interface buffer and chains its integration.
  Programme(m, "EntAdresPC·"_cp, [](CgData& d) { EntAdresPC(d); });
  Programme(m, "EdtAdrPC·"_cp, [](CgData& d) { EdtAdrPC(d); });
  Programme(m, "EntCour·"_cp, [](CgData& d) { EntCour(d); });
  Programme(m, "EditCour·"_cp, [](CgData& d) { EditCour(d); });
  // ---- Bank statements: the banks' parameters and their keyword rules, the statement run (each
  // sends the notices of an updating program around what it writes) and the grid's callbacks.
  Programme(m, "PIB·"_cp, [](CgData& d) { PIB(d); });
  Programme(m, "IB·"_cp, [](CgData& d) { IntegBanque(d); });
  AddBanqueMembers(m);
}

// The imports of foreign files, the analytic results, budgets, distribution keys and the
// converters.
void AddImportsEtBudgets(MemberTable& m) {
  // ---- Imports of foreign files: each reads and checks its whole file, then writes the buffer
  // and runs the integration itself (its passes between the notices of an updating program).
  Programme(m, "IntegFec·"_cp, [](CgData& d) { IntegFec(d); });
  Programme(m, "IntegEcr·"_cp, [](CgData& d) { IntegEcr(d); });
  Programme(m, "Integca·"_cp, [](CgData& d) { Integca(d); });
  Programme(m, "IntegSorbex·"_cp, [](CgData& d) { IntegSorbex(d); });
  Programme(m, "AddCpt·"_cp, [](CgData& d) { AddCpt(d); });
  // ---- The analytic results (only when the company keeps analytics) and accounts -------------
  Programme(m, "ResAna·"_cp, [](CgData& d) { ResAna(d); });
  Programme(m, "cptana·"_cp, [](CgData& d) { cptana(d); });
  // ---- Budgets: the entry screen sends the notices of an updating program itself; the
  // listing and the budget balance only read -------------------------------------------------
  Programme(m, "EntBud·"_cp, [](CgData& d) { EntBud(d); });
  Programme(m, "EdtBud·"_cp, [](CgData& d) { EdtBud(d); });
  Programme(m, "EdtBalB·"_cp, [](CgData& d) { EdtBalB(d); });
  // ---- The budget against the analytic results (only when the company keeps analytics) ----
  Programme(m, "BudResA·"_cp, [](CgData& d) { BudResA(d); });
  // ---- The independent distribution keys, an updating program too ---------------------------
  Programme(m, "EntCleAna·"_cp, [](CgData& d) { EntCleAnaMenu(d); });
  // ---- The secondary distribution of the code "X" (only when the company keeps analytics):
  // it checks everything first, then deletes and posts movements in one update between the
  // notices of an updating program, which it sends itself -----------------------------------
  Programme(m, "RepSec·"_cp, [](CgData& d) { RepSec(d); });
  // ---- The address file of the commercial management: it sends the notices of an updating
  // program itself, once its file is found.
  Programme(m, "IntAdr·"_cp, [](CgData& d) { IntAdr(d); });
  // ---- The converters of two firms' exports: each reads and checks its whole file, then
  // writes the buffer and runs the integration itself.
  Programme(m, "IntPavlen·"_cp, [](CgData& d) { IntPavlen(d); });
  Programme(m, "IntTornik·"_cp, [](CgData& d) { IntTornik(d); });
}

}  // namespace

const MemberTable& KyCG::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    AddDemarrage(m);
    AddProgrammesReglage(m);
    AddTamponInterface(m);
    // ---- Asked by the index rebuild of the system utilities -------------------------------------
    // ArbreCompose and ClesArbre: the keys of the piece-number index, which the dictionary cannot
    // describe, composed by the ledger.
    AddCgRebuildMembers(m);

    AddSaisieEtConsultations(m);
    AddFinExercice(m);
    AddCotisationsCourrierBanque(m);
    AddImportsEtBudgets(m);
    return m;
  }();
  return table;
}

}  // namespace ky
