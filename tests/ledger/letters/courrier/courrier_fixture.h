// The letters' test fixtures: the scripted screen that also types into choice lists, company 01
// with its customers (addresses, letter types, template table), and the batch's ledger of
// invoices with its screens typed, its buffer lines, letter marks and PDF files read back.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/pdf/courrier_pdf.h"
#include "ledger/letters/template/modele.h"
#include "ledger/yearend/yearend_screen.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "support/smtp_sink.h"

namespace ky::testing {

constexpr int kDown = 40, kRight = 39, kBackspace = 8, kDelete = 46, kF3 = 114, kF4 = 115,
              kF9 = 120, kPgDn = 34;

inline std::string Net(const std::string& s) {
  return std::string(KyNbCh::FRD(std::string_view(s)));
}

// The scripted screen that also types into the choice lists, once a list waits for a key.
class EcranListes : public WatchingScreen {
 public:
  // The script in etapes is played by Poll alone; the constructor only fixes the size, which
  // should stay within the 40 rows that Poll scans for the watched text.
  EcranListes(int columns, int rows) : WatchingScreen(columns, rows) {}
  // Called whenever the program waits for input. Once no key is left to consume, at most one step
  // of etapes is released per call: a plain step at once, a champ step when the caret is visible,
  // a liste step when the running application is "Choix" and the caret is visible. A step whose
  // condition does not hold yet stays at the front and is tried again on the next call.
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!watch.empty() && !seen) {
      for (int r = 0; r < 40 && !seen; ++r) seen = RowBytes(r).find(watch) != std::string::npos;
    }
    // Both queues must be empty first, the screen's own keys and the virtual keyboard's. Otherwise
    // a step could be judged against a screen that has not yet consumed the keys of the step
    // before it.
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (etapes.empty() || ++attente > 1000) {
        // A script that is finished, or whose front step has waited through 1000 idle polls, gives
        // up the input on the next one. This ends a test that would otherwise loop for ever, and
        // ran_out lets the test see it.
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if ((!etapes.front().liste && !etapes.front().champ) ||
                 (etapes.front().champ && Shown().caret.visible) ||
                 (KyDec().AppEnCours() == "Choix" && Shown().caret.visible)) {
        // The wait is counted per step, so a long script is not cut short by the sum of its waits.
        attente = 0;
        // Copied before pop_front, which destroys the element at the front.
        const Etape e = etapes.front();
        etapes.pop_front();
        Type(e.texte);
        // A touche of 0 means that the text is typed with no key after it.
        if (e.touche != 0) Key(e.touche);
      }
    }
    // Goes straight to MemoryScreen, since the search for the watched text has already been done
    // above.
    return MemoryScreen::Poll(timeout_ms);
  }
  struct Etape {
    bool liste;
    std::string texte;
    int touche;
    bool champ = false;  // typed once a field waits (not while a report is printed)
  };
  // Played strictly in order: a step that cannot run yet holds back those behind it, even plain
  // ones.
  std::deque<Etape> etapes;
  int attente = 0;
};

// Runs the letter screens and the template editor against company 01 with a scripted screen, then
// reads the stored records back as plain text for comparison. Helpers that create, look up or list
// records work through the single record buffer of Data(), so each of them overwrites what a test
// had loaded there. Steps queued with EnListe, Ensuite and EnChamp are played later by the
// screen's Poll, so they must be queued before the program under test is called.
class Courriers : public YearEndScreen {
 protected:
  void SetUp() override {
    YearEndScreen::SetUp();
    auto e = std::make_unique<EcranListes>(100, 40);
    // The raw pointer is taken before the screen is moved into Display, which then owns it. The
    // inherited pointers are redirected to the same object, so keys typed through any of them
    // reach the screen on display.
    listes = e.get();
    Display::Get().Install(std::move(e));
    screen = scripted = watching = listes;
    Compte("411", "CLIENTS", true);
    Compte("411DUP", "DUPONT SA");
    Compte("411LON", "ETABLISSEMENTS DURAND ET FILS REUNIS SA");
    Compte("706000", "PENALITES");
    // The template table and the letter context are reached through global accessors, so they are
    // reset here to keep one test's lines and choices out of the next.
    RecreeLignesModele();
    NbLignesModele() = 0;
    Courrier() = ContexteCourrier{};
  }
  void TearDown() override {
    RemplaceServicePdfMail(nullptr);
    YearEndScreen::TearDown();
  }
  // Keys typed into a choice list once it waits, and keys of the screens after them.
  void EnListe(const std::string& texte, int touche = kEnter) {
    // Enter is the default here because a list choice has to be confirmed; Ensuite and EnChamp
    // press no key unless one is given.
    listes->etapes.push_back({true, texte, touche});
  }
  void Ensuite(const std::string& texte, int touche = 0) {
    listes->etapes.push_back({false, texte, touche});
  }
  void EnChamp(const std::string& texte, int touche = 0) {
    listes->etapes.push_back({false, texte, touche, true});
  }
  void Adresse(const std::string& compte, const std::string& code, const std::string& soc,
               const std::string& l1 = "", const std::string& l4 = "") {
    CgData& d = Data();
    d.Blank(CgFile::Adrpc);
    // The account on 10 characters and the code on 5 form the key that NumeroAdresse searches, so
    // both places must keep the same widths.
    d.buf.NCADR = Fit(compte, 10);
    d.buf.CODADR = Fit(code, 5);
    d.buf.CRSOC = soc;
    d.buf.CADR1 = l1;
    d.buf.CADR4 = l4;
    d.Cree(CgFile::Adrpc);
  }
  // Every address, "account|code" -> "name|line 1|...|line 7" (trailing empty lines left out).
  std::map<std::string, std::string> Adresses() {
    std::map<std::string, std::string> out;
    KyBa ba;
    bool trouve = false;
    std::string cle;
    for (ba.PremCle(Data().NBa(CgIndex::Adrpc), Data().NF(CgFile::Adrpc), trouve, cle); trouve;
         ba.SuivCle(Data().NBa(CgIndex::Adrpc), Data().NF(CgFile::Adrpc), trouve, cle)) {
      const CgBuffers& b = Data().buf;
      std::string v = Net(b.CRSOC);
      for (const std::string* l :
           {&b.CADR1, &b.CADR2, &b.CADR3, &b.CADR4, &b.CADR5, &b.CADR6, &b.CADR7}) {
        v += "|" + Net(*l);
      }
      while (v.size() > 1 && v.compare(v.size() - 1, 1, "|") == 0) v.pop_back();
      out[Net(b.NCADR) + "|" + Net(b.CODADR)] = v;
    }
    return out;
  }
  std::int32_t NumeroAdresse(const std::string& compte, const std::string& code) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::Adrpc), Fit(compte, 10) + Fit(code, 5), e, st);
    // Any status other than 0 is given back as record 0, meaning not found.
    return st == 0 ? e : 0;
  }
  // A letter type record as the letter-type screen writes it.
  void Type(const std::string& code, const std::string& ordre, const std::string& tend, bool poste,
            const std::string& sens = "C") {
    CgData& d = Data();
    d.Blank(CgFile::Cour);
    d.buf.CODCOUR = Fit(code, 3);
    d.buf.ORDCOUR = ordre;
    d.buf.NOMCOUR = "Relance " + ordre;
    d.buf.LBORNECOUR = "[]";
    d.buf.TENDCOUR = tend;
    d.buf.HAUTCOUR = "66";
    d.buf.LJALCOUR = "[]";
    d.buf.GPCOUR = "N";
    d.buf.GEVCOR = "N";
    d.buf.CPTCOUR = poste ? "O" : "N";
    // Without posting, the journal, side, column and contra account fields stay as Blank left
    // them.
    if (poste) {
      d.buf.CODJACOUR = "OD";
      d.buf.SENSCPTCOUR = sens;
      d.buf.NOCOLCPTCOUR = " 1";
      d.buf.NOCOLCONTCOUR = " 2";
      d.buf.NOCPTCONTCOUR = "706000";
    }
    d.Cree(CgFile::Cour);
  }
  std::map<std::string, std::string> Types() {
    std::map<std::string, std::string> out;
    KyBa ba;
    bool trouve = false;
    std::string cle;
    for (ba.PremCle(Data().NBa(CgIndex::Cour), Data().NF(CgFile::Cour), trouve, cle); trouve;
         ba.SuivCle(Data().NBa(CgIndex::Cour), Data().NF(CgFile::Cour), trouve, cle)) {
      const CgBuffers& b = Data().buf;
      std::string v;
      for (const std::string* f : {&b.NOMCOUR, &b.LBORNECOUR, &b.TENDCOUR, &b.HAUTCOUR, &b.LJALCOUR,
                                   &b.GPCOUR, &b.GEVCOR, &b.CPTCOUR, &b.CODJACOUR, &b.SENSCPTCOUR,
                                   &b.NOCOLCPTCOUR, &b.NOCOLCONTCOUR, &b.NOCPTCONTCOUR}) {
        // Unlike in Adresses, trailing empty fields keep their bar. An empty name would lose its
        // own, which does not arise with Type, whose names start with "Relance".
        v += (v.empty() ? "" : "|") + Trim(*f);
      }
      out[Net(cle)] = v;
    }
    return out;
  }
  std::vector<std::string> Table() {
    std::vector<std::string> t;
    // The table counts from 1, hence the shift of one in Modele; the count set there is what
    // bounds this loop.
    for (int i = 1; i <= NbLignesModele(); ++i) t.push_back(LignesModele()[i]);
    return t;
  }
  void Modele(const std::vector<std::string>& lignes) {
    RecreeLignesModele();
    NbLignesModele() = static_cast<std::int16_t>(lignes.size());
    for (std::size_t i = 0; i < lignes.size(); ++i) LignesModele()[i + 1] = lignes[i];
  }
  bool AEcran(const std::string& texte) { return Dump().find(texte) != std::string::npos; }
  std::int16_t Editeur(bool brut = true) {
    Prepare();
    std::int16_t tr = 0;
    EditModele(Data(), "Courrier Modèle 01REL1.Dal"_cp, brut, tr);
    return tr;
  }

  EcranListes* listes = nullptr;
};

// Builds a small ledger of four customer invoices with two orders of the letter type REL and their
// templates, for running the batch of letters from its screens to the integration of its postings.
// Ecrans queues the answers, LignesTamp reads the movements left in the buffer file, Integre posts
// that file, and Totaux, Lettres and LedgerAgrees look at the ledger afterwards.
class LotCourriers : public Courriers {
 protected:
  void SetUp() override {
    Courriers::SetUp();
    Journal("VT");
    Journal("OD");
    Compte("411MAR", "MARTIN");
    CgData& d = Data();
    ASSERT_TRUE(Prend("411DUP"));
    d.buf.CPTLET = "O";
    d.ModifieEnPlace(CgFile::Pc, Numero("411DUP"));
    // Each invoice is a different case for letters dated 31/01/2024: e1 falls due later, on 15/02,
    // e2 already bears the letter mark AV 1, e3 is lettered, and e4 belongs to a customer with no
    // address.
    e1 = Facture("VT", "411DUP", "15/01/2024", "D", 120, "15/02/2024", "", "[Facture 1]");
    e2 = Facture("VT", "411DUP", "20/01/2024", "D", 30, "", "", "[Facture 2]");
    e3 = Facture("VT", "411DUP", "22/01/2024", "D", 500, "", "25/01/2024", "[Facture 3]");
    e4 = Facture("VT", "411MAR", "10/01/2024", "D", 50, "", "", "[Facture 4]");
    // Facture leaves the buffer on other data than this movement, so the record is read again
    // before its mark is set and written back.
    d.Lire(CgFile::Ecrit, e2);
    d.buf.LCOURM = Fit("[AV 1]", 20);
    d.Ecrire(CgFile::Ecrit, e2);
    Adresse("411DUP", "FAC", "DUPONT SA", "12 rue des Lilas", "75001 PARIS");
    Commentaire("411DUP", "dupont@exemple.fr\nTel 01 02 03 04 05");
    Commentaire("411MAR", "martin@exemple.fr");
    Type("REL", "1", "D", true);
    Type("REL", "2", "D", true);
    for (const char* o : {"1", "2"}) {
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Cour), std::string("REL") + o, d.NF(CgFile::Cour), trouve);
      // Replaces the empty journal list written by Type with VT, the journal of the invoices.
      d.buf.LJALCOUR = Fit("[VT]", 40);
      d.ModifieEnPlace(CgFile::Cour, RecordFileService().LocFich(d.NF(CgFile::Cour)));
    }
    RecordFileService::FlushWriteBack();
    const fs::path ent(kd.DirEnt());
    // Binary mode keeps the line ends exactly as written, and the temporary stream closes the file
    // at the end of the statement.
    std::ofstream(ent / "01REL1.Dal", std::ios::binary)
        << "Madame @FP5@\r\n@FCRSOC@\r\n@FCADR4@\r\nRelance @FNOMCPT@ : solde @FMT@\r\n"
           "@FCPT[40;10]@\r\n";
    std::ofstream(ent / "01REL2.Dal", std::ios::binary) << "Seconde relance @FNOMCPT@ @FMT@\r\n";
  }
  // An invoice: the customer's movement (its record number returned) and its sale on 706000,
  // one balanced entry.
  std::int32_t Facture(const std::string& j, const std::string& compte, const std::string& date,
                       const std::string& sens, double montant, const std::string& echeance = "",
                       const std::string& lettrage = "", const std::string& libelles = "[M]") {
    const std::int32_t e = Mouvement(j, compte, date, sens, montant, echeance, lettrage, libelles);
    CgData& d = Data();
    d.Lire(CgFile::Ecrit, e);
    VariablesMvt v;
    std::string mvt;
    // Only the order number is kept from the customer's movement, so that the sale joins the same
    // entry; the movement number comes from CalOrdEcr.
    DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, v.NOORDM, mvt);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), Fit(j, 6), d.NF(CgFile::Ja), trouve);
    KyBa().LectCle(d.NBa(CgIndex::Jac), Fit(j, 6) + " 1", d.NF(CgFile::Jac), trouve);
    CalOrdEcr(d, v.NOORDM, v.NOMVTM);
    v.NCM = "706000";
    v.DATM = date;
    // The sale takes the opposite side for the same amount: 120 in D on 411DUP goes with 120 in C
    // on 706000.
    v.SENSM = sens == "D" ? "C" : "D";
    v.MTECRM = KyNbCh::MKD(montant);
    v.LLIBM = libelles;
    std::int32_t vente = 0;
    EnrEcr(d, v, vente);
    return e;
  }
  void Commentaire(const std::string& compte, const std::string& texte) {
    CgData& d = Data();
    d.Blank(CgFile::Compc);
    d.buf.NCCOMPC = Fit(compte, 10);
    d.buf.TEXTECOMPC = texte;
    d.Cree(CgFile::Compc);
  }
  void FichierMail(const std::string& serveur) {
    std::ofstream(fs::path(kd.DirEnt()) / "EmailREL.Txt", std::ios::binary)
        << "compta@cabinet.fr\r\n"
        << serveur << "\r\n\r\n\r\nRelance\r\nMadame, Monsieur,\r\n";
  }
  // The screens of an automatic batch of the accounts 411, type REL with its orders managed,
  // letters dated 31/01/2024 on the PDF printer; `mail` answers the e-mail question.
  void Ecrans(const std::string& mail) {
    // The answers follow the order of the questions exactly; one more or one less shifts all those
    // after it.
    Field("411");
    Field("411");
    Field("C");
    Field("");
    for (int i = 0; i < 5; ++i) scripted->Key(kEnter);  // dates, lettered movements
    Field("REL");
    scripted->Type("O");  // the order managed
    scripted->Key(kEnter);
    Field("31012024");
    scripted->Type("O");  // automatic
    Imprimante();
    scripted->Type(mail);
    EnChamp("N");  // 411MAR has no address: none made
  }
  std::string Lettres(std::int32_t e) {
    Data().Lire(CgFile::Ecrit, e);
    return Net(Data().buf.LCOURM);
  }
  std::vector<std::string> LignesTamp() {
    std::vector<std::string> out;
    LecteurTamp l;
    // A buffer file that cannot be opened gives an empty list, the same result as a file without
    // movements.
    if (!l.Ouvre(CheminTampCG())) return out;
    TampLigne t;
    while (l.Suivante(t)) {
      if (t.genre != TampGenre::Mouvement) continue;
      out.push_back(Net(t.journal) + " " + t.date + " " + t.colonne + " " + Net(t.compte) + " " +
                    t.sens + " " + Trim(t.montantTexte) + " " + Net(t.libelle));
    }
    l.Ferme();
    return out;
  }
  IntegResultat Integre() {
    IntegSuivi rien;
    return IntegreTamp(Data(), CheminTampCG(), IntegParams{}, rien);
  }
  std::pair<long, long> Totaux(const std::string& n) {
    // EXPECT is used because ASSERT needs a function returning void. If the account is missing,
    // the test fails but the totals still come from the current buffer.
    EXPECT_TRUE(Prend(n)) << n;
    // Whole cents are compared, rounded because a product such as 1.15 * 100 falls just under 115
    // in binary.
    return {std::lround(KyNbCh::CVD(Data().buf.TOTDPC) * 100),
            std::lround(KyNbCh::CVD(Data().buf.TOTCPC) * 100)};
  }
  void LedgerAgrees() {
    EXPECT_EQ(VerifieEcritures(Data(), false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  }
  std::vector<fs::path> Pdfs() {
    std::vector<fs::path> r;
    const fs::path dossier = fs::path(kd.DirEnt()) / "Pdf";
    // A missing folder means that no PDF was made and gives an empty list.
    if (fs::exists(dossier)) {
      for (const auto& e : fs::directory_iterator(dossier)) r.push_back(e.path());
    }
    // The order of a directory iterator is unspecified, so the paths are sorted for tests to rely
    // on positions.
    std::sort(r.begin(), r.end());
    return r;
  }
  std::int32_t e1 = 0, e2 = 0, e3 = 0, e4 = 0;
};

}  // namespace ky::testing
