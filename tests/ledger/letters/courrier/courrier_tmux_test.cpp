// The letters in the ledger program on a real pseudo-terminal: two customers' invoices integrated
// from a buffer, their addresses typed, a reminder letter type with its template typed in the
// editor, then the batch of reminders on "PDF (fichier)" mailed to a mail server on the loopback
// address, its postings integrated by the program chained after it. The letters' pages are read
// back, the mails counted, the letter marks and the ledger's totals read from the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"
#include "support/smtp_sink.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

std::string Ligne(const std::string& journal, const std::string& compte, const std::string& sens,
                  const std::string& montant, const std::string& libelle) {
  std::string r(static_cast<std::size_t>(kTampLongDonnee), ' ');
  auto put = [&r](TampZone z, const std::string& t, bool right = false) {
    const TampPlace p = Place(z);
    std::string v = t;
    if (right) v = std::string(static_cast<std::size_t>(p.width) - v.size(), ' ') + v;
    r.replace(static_cast<std::size_t>(p.pos - 1), v.size(), v);
  };
  put(TampZone::Journal, journal);
  put(TampZone::Date, "15/01/2026");
  put(TampZone::Colonne, "1", true);
  put(TampZone::Compte, compte);
  put(TampZone::Libelle, libelle);
  put(TampZone::Sens, sens);
  put(TampZone::Montant, montant, true);
  return r;
}

class LettresTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kylettres"; }
  fs::path Ent() const { return Company("01"); }

  // Written into company 01's files while the program is not running: the accounts, the
  // journals VT (sales) and OD, the customers' comments naming their e-mail addresses, the mail
  // file of the type REL, and the buffer of two invoices.
  void Prepare(const std::string& serveur) {
    {
      ky::testing::LedgerFiles f = Files();
      CgData& d = f.d();
      for (const char* c : {"411DUP", "411MAR", "706000", "758000"}) {
        ky::testing::NouveauCompte(d, c, false);
      }
      ky::testing::NouveauJournal(d, "VT");
      ky::testing::NouvelleColonne(d, "VT", " 1", false);
      ky::testing::NouveauJournal(d, "OD");
      ky::testing::NouvelleColonne(d, "OD", " 1", false);
      ky::testing::NouvelleColonne(d, "OD", " 2", false);
      for (const auto& [c, mail] :
           {std::pair{"411DUP", "dupont@exemple.fr"}, std::pair{"411MAR", "martin@exemple.fr"}}) {
        d.Blank(CgFile::Compc);
        d.buf.NCCOMPC = ky::testing::Fit(c, 10);
        d.buf.TEXTECOMPC = mail;
        d.Cree(CgFile::Compc);
      }
    }
    std::ofstream(Ent() / "EmailREL.Txt", std::ios::binary)
        << "compta@cabinet.fr\r\n"
        << serveur << "\r\n\r\n\r\nRelance\r\nMadame, Monsieur,\r\n";
    std::ofstream out(Ent() / "01TampCG.Dat", std::ios::binary | std::ios::trunc);
    out << Ligne("VT", "411DUP", "D", "120.00", "Facture 1") << "\r\n"
        << Ligne("VT", "706000", "C", "120.00", "Facture 1") << "\r\n"
        << Ligne("VT", "411MAR", "D", "80.00", "Facture 2") << "\r\n"
        << Ligne("VT", "706000", "C", "80.00", "Facture 2") << "\r\n"
        << std::string(static_cast<std::size_t>(kTampLongDonnee), '\0') << "\r\n";
  }

  // After the run: the letter list of each of the account's movements, and its totals.
  struct Compte {
    std::string lettres;
    long debit = 0, credit = 0;
  };
  Compte Lit(const std::string& numero) {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    Compte c;
    KyBa ba;
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit(numero, 10), d.NF(CgFile::Pc), trouve);
    if (trouve) {
      c.debit = std::lround(KyNbCh::CVD(d.buf.TOTDPC) * 100);
      c.credit = std::lround(KyNbCh::CVD(d.buf.TOTCPC) * 100);
    }
    std::string cle = "O" + ky::testing::Fit(numero, 10);
    const std::string prefixe = cle;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.RGen(d.NBa(CgIndex::Ecrcpt), cle, e, st); st == 0 && cle.rfind(prefixe, 0) == 0;
         ba.Suiv(d.NBa(CgIndex::Ecrcpt), cle, e, st)) {
      d.Lire(CgFile::Ecrit, e);
      if (d.buf.CODJAM.rfind("VT", 0) == 0) c.lettres += Trim(d.buf.LCOURM);
    }
    return c;
  }
};

TEST_F(LettresTmux, RemindersTypedMailedMarkedAndPosted) {
  ky::testing::SmtpSink sink(root_ / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  // Company 01 and its parameters; then its accounts, journals and invoices.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Prepare(sink.Url());
  ToTheMenu();
  ASSERT_TRUE(SendUntil("I T I Enter", "CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Int\u00e9gration Termin\u00e9e : 4 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

  // The two customers' addresses.
  ASSERT_TRUE(SendUntil("A D Enter", "ENTREE DU FICHIER ADRESSE DES COMPTES")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  for (const auto& [compte, rue] :
       {std::pair{"411DUP", "12 rue des Lilas"}, std::pair{"411MAR", "3 place Bellecour"}}) {
    ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE")) << last_;
    Type(compte);
    Send("Enter");
    ASSERT_TRUE(CaretOn("CODE ADRESSE")) << last_;
    Type("FAC");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("RAISON SOCIALE")) << last_;
    Send("Enter");  // the account's name as the company name
    ASSERT_TRUE(CaretOn("ADRESSE (Bat")) << last_;
    Type(rue);
    ASSERT_TRUE(Key("F1", "Enregistrement Pr\u00e9c\u00e9dent " + std::string(compte))) << last_;
  }
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The reminder type: its fields, then its template typed in the editor.
  ASSERT_TRUE(SendUntil("T C Enter", "DEFINITION DES COURRIERS COMPTABLES")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(CaretOn("CODE TYPE DE COURRIER")) << last_;
  Type("REL");
  Send("Enter");
  ASSERT_TRUE(CaretOn("ORDRE DANS TYPE")) << last_;
  Type("1");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  // Each field typed once the caret waits on it (a yes/no field ends with its letter), then
  // left by its key.
  struct Field {
    const char* label;
    const char* text;
    const char* key;
  };
  for (const Field& f :
       {Field{"INTITULE DU TYPE", "Relance", "Enter"},
        Field{"LISTE DES RACINES", "", "Enter"},  // roots "[]"
        Field{"TENDANCE DU SOLDE", "D", "Enter"}, Field{"HAUTEUR DU COURRIER", "66", "Enter"},
        Field{"LISTE DES CODES JOURNAUX", "[VT]", "Enter"},
        Field{"GESTION D'UN NO DE PIECE", "", "N"},  // no piece number
        Field{"GESTION D'UNE DATE", "", "N"},        // no due date asked
        Field{"ENREGISTREMENT EN COMPTA", "", "O"},  // posted
        Field{"CODE DU JOURNAL DE COMPTABILISATION", "OD", "Enter"},
        Field{"SENS DE COMPTABILISATION", "C", "Enter"},
        Field{"NO DE COLONNE DE COMPTABILISATION", "1", "Enter"},
        Field{"NO COLONNE CONTREPARTIE", "2", "Enter"}}) {
    ASSERT_TRUE(CaretOn(f.label)) << last_;
    if (*f.text != 0) Type(f.text);
    Send(f.key);
  }
  ASSERT_TRUE(CaretOn("NO DE COMPTE DE CONTREPARTIE")) << last_;
  Type("758000");
  ASSERT_TRUE(Key("Enter", "Saisie de : Courrier Mod\u00e8le")) << last_;
  ASSERT_TRUE(WaitFor("Ligne du Texte 1 Sur 1")) << last_;
  Type("Madame @FP5@");
  ASSERT_TRUE(Key("Enter", "Ligne du Texte 2 Sur 2")) << last_;
  Type("Relance @FNOMCPT@ solde @FMT@");
  ASSERT_TRUE(Key("F1", "Enregistrement Pr\u00e9c\u00e9dent REL1")) << last_;
  // Its second order, saved by F1 once every field holds: the order of the letters is managed.
  ASSERT_TRUE(CaretOn("CODE TYPE DE COURRIER")) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("ORDRE DANS TYPE")) << last_;
  Type("2");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE DU TYPE")) << last_;
  Type("Seconde relance");
  Send("Enter");
  ASSERT_TRUE(CaretOn("LISTE DES RACINES")) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("TENDANCE DU SOLDE")) << last_;
  Type("D");
  Send("Enter");
  ASSERT_TRUE(CaretOn("HAUTEUR DU COURRIER")) << last_;
  Type("66");
  Send("F1");  // the sense of the posting is asked first
  ASSERT_TRUE(CaretOn("SENS DE COMPTABILISATION")) << last_;
  Type("C");
  Send("F1");
  ASSERT_TRUE(CaretOn("NO DE COLONNE DE COMPTABILISATION")) << last_;
  Type("1");
  Send("F1");
  ASSERT_TRUE(CaretOn("NO COLONNE CONTREPARTIE")) << last_;
  Type("2");
  ASSERT_TRUE(Key("F1", "Enregistrement Pr\u00e9c\u00e9dent REL2")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  std::ifstream dal(Ent() / "01REL1.Dal", std::ios::binary);
  const std::string modele{std::istreambuf_iterator<char>(dal), std::istreambuf_iterator<char>()};
  EXPECT_EQ(modele, "Madame @FP5@\r\nRelance @FNOMCPT@ solde @FMT@\r\n");

  // The batch of the accounts 411, automatic, on the PDF printer, mailed.
  ASSERT_TRUE(SendUntil("E C Enter", "Racine")) << last_;
  // The cells of the ranges' line, each told by the message under the grid as it waits.
  for (const auto& [said_under, v] :
       {std::pair{"Racine de D\u00e9but - ", "411"}, std::pair{"Racine de Fin - ", "411"},
        std::pair{"Edition : C Ordre des Nos", "C"}}) {
    ASSERT_TRUE(WaitFor(said_under)) << last_;
    Type(v);
    Send("Enter");
  }
  ASSERT_TRUE(SendUntil("Enter", "CODE TYPE DE COURRIER")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  // The period, the due dates and the lettered movements as proposed.
  ASSERT_TRUE(Fill("DATE DE DEBUT", "")) << last_;
  ASSERT_TRUE(Fill("DATE DE FIN", "")) << last_;
  ASSERT_TRUE(Fill("DATE ECHEANCE/VALEUR", "")) << last_;
  ASSERT_TRUE(Fill("DATE DE FIN", "", "Enter", {"DATE ECHEANCE/VALEUR"})) << last_;
  ASSERT_TRUE(Fill("MOUVEMENTS LETTRES", "")) << last_;
  ASSERT_TRUE(CaretOn("CODE TYPE DE COURRIER")) << last_;
  ASSERT_TRUE(Key("Enter", "Relance - 1er Ordre 1")) << last_;  // REL proposed
  ASSERT_TRUE(WaitFor("Choix Automatique dans [1,2]")) << last_;
  ASSERT_TRUE(CaretOn("GESTION AUTOMATIQUE DE L'ORDRE")) << last_;
  Send("O");  // the order managed
  // One copy, dated today.
  for (const char* label : {"Nombre d'Exemplaires", "DATE DU COURRIER"}) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    Send("Enter");
  }
  ASSERT_TRUE(CaretOn("EDITION AUTOMATIQUE")) << last_;
  ASSERT_TRUE(Key("O", "Choix du Mode d'Edition")) << last_;  // automatic
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  ASSERT_TRUE(Key("Enter", "Envoi Automatique par E-Mail des Fichiers Pdf")) << last_;
  ASSERT_TRUE(Key("O", "2 Courrier(s) Envoy\u00e9(s), 0 non Envoy\u00e9(s)")) << last_;
  // The integration chained posts the letters.
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Int\u00e9gration Termin\u00e9e : 4 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // Two letters, each its own PDF file, mailed once.
  std::vector<fs::path> pdfs;
  for (const auto& e : fs::directory_iterator(Ent() / "Pdf")) pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 2u);
  std::string textes;
  for (const fs::path& p : pdfs) textes += ky::testing::PdfText(p.string());
  EXPECT_NE(textes.find("Relance Compte 411DUP solde 120.00"), std::string::npos) << textes;
  EXPECT_NE(textes.find("Relance Compte 411MAR solde 80.00"), std::string::npos) << textes;
  ASSERT_EQ(sink.Count(), 2);
  EXPECT_NE((sink.Received(1, "env") + sink.Received(2, "env")).find("martin@exemple.fr"),
            std::string::npos);
  // The marks of the letters, and the postings: each customer credited, the penalties debited.
  const Compte dup = Lit("411DUP"), mar = Lit("411MAR"), pen = Lit("758000");
  EXPECT_EQ(dup.lettres, "[REL1]");
  EXPECT_EQ(mar.lettres, "[REL1]");
  EXPECT_EQ(std::make_pair(dup.debit, dup.credit), std::make_pair(12000L, 12000L));
  EXPECT_EQ(std::make_pair(mar.debit, mar.credit), std::make_pair(8000L, 8000L));
  EXPECT_EQ(std::make_pair(pen.debit, pen.credit), std::make_pair(20000L, 0L));
  EXPECT_FALSE(fs::exists(Ent() / "01TampCG.Dat"));
}

}  // namespace
