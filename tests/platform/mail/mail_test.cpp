// Letters by e-mail against a real mail server on the loopback address: what the server
// receives (envelope, headers, the attachment byte for byte), STARTTLS with a login, every kind
// of refusal reported as a failure, the password file's checks, and the letter files' names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/mail/PdfMailService.h"
#include "platform/mail/secrets.h"
#include "platform/mail/smtp.h"
#include "support/smtp_sink.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::SmtpSink;
using testing::WriteFile;

// The password stored under the entry "bureau". Tests search messages and received mail for this
// exact text, to show that it does not appear there.
constexpr char kSecret[] = "S3cret-Passw0rd!";

// A file with every byte value, framed like a PDF: base64 must carry it unchanged.
std::string PdfBytes() {
  std::string b = "%PDF-1.4\n";
  // Appended one by one because the run starts with a zero byte, at which a plain literal would
  // end. It also holds CR and LF, which a transfer in text form could alter.
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b + "\n%%EOF\n";
}

// Gives each test a fresh folder with a "Pdf" folder for the letters and a password file, and
// builds services set to use them. The callbacks given to a service refer to this fixture, so a
// service must not be used after the test that made it. Tests may remove or replace these files,
// since they are made anew for each test.
class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::FreshTestDir("ky_mail");
    pdfs = dir / "Pdf";
    fs::create_directories(pdfs);
    secrets = dir / "mail-secrets";
    // A comment line and another entry come first, so "bureau" has to be found by name. The mode
    // is then set to 0600, because LitSecret refuses a file that the group or others can read.
    WriteFile(secrets, std::string("# comptes\nautre=xyz\nbureau=") + kSecret + "\n");
    ::chmod(secrets.c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Passing a sink makes its certificate the trusted authority; without one, a TLS server using
  // that certificate is refused. total_ms limits the whole exchange, so a test with a silent
  // server can keep it short.
  std::unique_ptr<PdfMailSmtp> Service(const SmtpSink* tls_sink = nullptr, long total_ms = 20000) {
    PdfMailSmtp::Reglages r;
    r.dossier = [this] { return pdfs.string() + "/"; };
    // Stands in for the printing device: it records the paths it is told and prints nothing, so
    // tests write the letter files themselves.
    r.cible = [this](const std::string& c) { cibles.push_back(c); };
    r.secrets = secrets.string();
    if (tls_sink != nullptr) r.autorite = tls_sink->Certificate().string();
    r.delai_connexion_ms = 5000;
    r.delai_total_ms = total_ms;
    return std::make_unique<PdfMailSmtp>(r);
  }
  // A letter file of the PDF folder, as the printing device leaves it.
  std::string Letter(PdfMailSmtp& s, const std::string& nom) {
    // The order matters: NomFichPdf gives the name and announces the path, the file is then
    // written there, and CloPdf returns true only once it exists. The result is the bare file
    // name, which is the form EnvoiMailPdf takes.
    const std::string n = s.NomFichPdf(nom);
    EXPECT_FALSE(n.empty());
    WriteFile(pdfs / n, PdfBytes());
    EXPECT_TRUE(s.CloPdf());
    return n;
  }

  fs::path dir, pdfs, secrets;
  // The targets announced to the device, in order. An empty text tells it to forget the last one.
  std::vector<std::string> cibles;
};

TEST(MailAddress, OnePlainAddressOnly) {
  struct Case {
    const char* a;
    bool ok;
  };
  // A line break would add header lines of its own to the message, and a comma or semicolon would
  // name several recipients, so these are refused and not cut short. The domain needs no dot, as
  // "a@b" shows, but it may not have an empty part, and bytes outside ASCII are refused.
  const Case cases[] = {
      {"dupont@exemple.fr", true},
      {"j.dupont+relance@mail.exemple-sa.fr", true},
      {"a@b", true},
      {"", false},
      {"dupont", false},
      {"@exemple.fr", false},
      {"dupont@", false},
      {"a@b@c.fr", false},
      {"dupont@exemple.fr\r\nBcc: tous@exemple.fr", false},
      {"dupont@exemple.fr,martin@exemple.fr", false},
      {"dupont@exemple.fr;martin@exemple.fr", false},
      {"dupont @exemple.fr", false},
      {"Dupont <dupont@exemple.fr>", false},
      {"\"dupont\"@exemple.fr", false},
      {"dupont@.exemple.fr", false},
      {"dupont@exemple..fr", false},
      {"dupont@exemple.fr.", false},
      {"dupont@exem ple.fr", false},
      {"d\xE9sir\xE9@exemple.fr", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mail::AdresseValide(c.a), c.ok) << c.a;
}

TEST(MailAddress, LoopbackHosts) {
  // The whole 127 block counts as local, an IPv6 address may stand with or without brackets, and
  // letter case in the name does not matter.
  for (const char* h : {"127.0.0.1", "127.1.2.3", "localhost", "LOCALHOST", "[::1]", "::1"})
    EXPECT_TRUE(mail::Bouclage(h)) << h;
  for (const char* h : {"128.0.0.1", "mail.exemple.fr", "localhost.exemple.fr", "10.0.0.1"})
    EXPECT_FALSE(mail::Bouclage(h)) << h;
}

// Only a written loopback address, or "localhost" resolved, is local: a name that merely begins
// like one is a remote host, and a letter sent without a login to it must be encrypted.
TEST(MailAddress, LoopbackIsAnAddressNotAPrefix) {
  struct Case {
    const char* hote;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"[::1]", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::ffff:127.0.0.1", true},
      {"[::ffff:127.0.0.1]", true},
      {"localhost", true},
      {"LocalHost", true},
      {"127.exemple.fr", false},
      {"127.0.0.1.exemple.fr", false},
      {"127.0.0.1.nip.io", false},
      {"127.", false},
      {"127.0.0.256", false},
      {"127.0.0.1:25", false},
      {"localhost.", false},
      {"localhost.exemple.fr", false},
      {"mon-localhost", false},
      {"::ffff:10.0.0.1", false},
      {"::2", false},
      {"126.0.0.1", false},
      {"0.0.0.0", false},
      {"", false},
      {"[]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(mail::Bouclage(c.hote), c.local) << c.hote;
}

TEST_F(Mail, PasswordFileIsReadOnlyWhenPrivateAndNeverEchoed) {
  std::string mdp, pourquoi;
  ASSERT_TRUE(mail::LitSecret(secrets.string(), "bureau", mdp, pourquoi));
  EXPECT_EQ(mdp, kSecret);

  struct Case {
    const char* what;
    mode_t mode;
    const char* entry;
    const char* reason;
  };
  // The fourth case asks for an entry whose name is the password, as happens when a user types it
  // in the wrong field. The reason must say that the entry is missing without repeating the name.
  const Case cases[] = {
      {"readable by the group", 0640, "bureau", "chmod 600"},
      {"readable by all", 0644, "bureau", "chmod 600"},
      {"no such entry", 0600, "banque", "introuvable"},
      {"an entry named like the password", 0600, kSecret, "introuvable"},
      {"an empty name", 0600, "", "introuvable"},
  };
  for (const Case& c : cases) {
    ::chmod(secrets.c_str(), c.mode);
    // Filled beforehand so that the check below proves a failed read clears the password and
    // leaves no earlier value in it.
    mdp = "x";
    pourquoi.clear();
    EXPECT_FALSE(mail::LitSecret(secrets.string(), c.entry, mdp, pourquoi)) << c.what;
    EXPECT_TRUE(mdp.empty()) << c.what;
    EXPECT_NE(pourquoi.find(c.reason), std::string::npos) << c.what << ": " << pourquoi;
    EXPECT_EQ(pourquoi.find(kSecret), std::string::npos) << c.what;
  }
  pourquoi.clear();
  // A missing file has its own wording, distinct from that of an entry missing in an existing
  // file.
  EXPECT_FALSE(mail::LitSecret((dir / "absent").string(), "bureau", mdp, pourquoi));
  EXPECT_NE(pourquoi.find("inexistant"), std::string::npos) << pourquoi;
}

TEST_F(Mail, LetterFilesAreUniqueAndPlainAndCompleteOnlyOnceWritten) {
  // The folder made by SetUp has default permissions, so it is removed first; the 0700 checked
  // below is then that of the folder the service creates.
  fs::remove_all(pdfs);
  auto s = Service();
  s->OuvPdf();
  const std::string nom = "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf";
  const std::string a = s->NomFichPdf(nom);
  // The number goes in front of the extension, so the file is still recognised as a PDF.
  EXPECT_EQ(a, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1-001.Pdf");
  struct stat st {};
  ASSERT_EQ(::stat(pdfs.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // letters stay private to their owner
  EXPECT_FALSE(s->CloPdf()) << "nothing was printed: the letter is not complete";
  // The same name within the same second never gives the same file; a name already on disk
  // is skipped.
  WriteFile(pdfs / "Pdf2024 03 15 - 14 30 05 - 411DUP - 1-003.Pdf", "old");
  const std::string b = Letter(*s, nom);
  const std::string c = Letter(*s, nom);
  // 001 was given out but never written, so only the service's own record keeps it from being
  // given again. 003 lies on disk without having been given out, so the next letter passes over it
  // to 004. Both sources have to be consulted.
  EXPECT_EQ(b, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1-002.Pdf");
  EXPECT_EQ(c, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1-004.Pdf");
  // The device was told where each letter goes, and told to forget it after each.
  const std::vector<std::string> attendu = {
      pdfs.string() + "/" + a, "", pdfs.string() + "/" + b, "", pdfs.string() + "/" + c, ""};
  EXPECT_EQ(cibles, attendu);
  // A name with a separator, a parent reference or a line break gets an empty answer, so a letter
  // cannot land outside the folder.
  for (const char* bad : {"", "../Pdf.Pdf", "a/b.Pdf", "a\\b.Pdf", "x\ny.Pdf", ".."})
    EXPECT_EQ(s->NomFichPdf(bad), "") << bad;
  EXPECT_TRUE(s->CloPdf());  // no letter pending: the batch ends
}

// The letters' folder made a link to a folder elsewhere: no letter is named there, nothing is
// written where it points.
TEST_F(Mail, NoLetterInAFolderThatIsALink) {
  const fs::path ailleurs = dir / "ailleurs";
  fs::create_directories(ailleurs);
  fs::remove_all(pdfs);
  // Takes the place of the real folder under the same path, so only a check of the path itself,
  // and not of what it leads to, can tell the difference.
  fs::create_directory_symlink(ailleurs, pdfs);
  auto s = Service();
  s->OuvPdf();
  EXPECT_EQ(s->NomFichPdf("Pdf2024 03 15 - 411DUP - 1.Pdf"), "");
  EXPECT_TRUE(fs::is_empty(ailleurs));
  // The device must not be left with a target in the linked folder: either it was told none, or
  // the last word was the empty text that clears it.
  EXPECT_TRUE(cibles.empty() || cibles.back().empty());
}

TEST_F(Mail, LetterReceivedWithItsEnvelopeHeadersAndAttachment) {
  SmtpSink sink(dir / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  auto s = Service();
  s->OuvPdf();
  const std::string n1 = Letter(*s, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf");
  const std::string n2 = Letter(*s, "Pdf2024 03 15 - 14 30 05 - 411MAR - 1.Pdf");
  // No user and no password entry: a plain exchange is accepted because the server is on the
  // loopback address. The subject is split after each \xE9 because a hex escape also swallows the
  // hex digits behind it, and c and a are such digits.
  mail::Resultat r = s->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "", "", "dupont@exemple.fr",
                                     "compta@cabinet.fr",
                                     "Relance \xE9"
                                     "ch\xE9"
                                     "ance",
                                     "Madame,\\nCi-joint.", n1);
  EXPECT_TRUE(r.Envoye()) << r.message;
  EXPECT_EQ(r.code, 250);
  // The same session sends the next letter.
  r = s->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "", "", "martin@exemple.fr",
                      "compta@cabinet.fr", "Relance", "Bonjour", n2);
  EXPECT_TRUE(r.Envoye()) << r.message;
  EXPECT_TRUE(s->CloPdf());

  ASSERT_EQ(sink.Count(), 2);
  // The envelopes are compared whole, so a recipient left over from the first letter in the shared
  // session would show in the second.
  EXPECT_EQ(sink.Received(1, "env"), "FROM compta@cabinet.fr\nRCPT dupont@exemple.fr\n");
  EXPECT_EQ(sink.Received(2, "env"), "FROM compta@cabinet.fr\nRCPT martin@exemple.fr\n");
  const std::string hdr = sink.Received(1, "hdr");
  // The subject goes in as one-byte text and is read back as UTF-8, \xE9 becoming \xC3\xA9. The
  // body holds a backslash and an n, two characters, which arrive as a real line break; the sink's
  // record shows line ends as |.
  for (const std::string line :
       {"From: compta@cabinet.fr", "To: dupont@exemple.fr", "Reply-To: compta@cabinet.fr",
        "Subject: Relance \xC3\xA9"
        "ch\xC3\xA9"
        "ance",
        "MIME-Version: 1.0", "Text: text/plain Madame,|Ci-joint.|",
        "Attachment: application/pdf Pdf2024 03 15 - 14 30 05 - 411DUP - 1-001.Pdf"}) {
    // Looking for the line end as well means that a header with extra text behind the expected
    // value does not match.
    EXPECT_NE(hdr.find(line + "\n"), std::string::npos) << line << "\n" << hdr;
  }
  EXPECT_EQ(sink.Received(1, "att"), PdfBytes());
  EXPECT_EQ(sink.Received(2, "att"), PdfBytes());
}

TEST_F(Mail, StartTlsWithLoginAndTheCertificateChecked) {
  // The last argument is the login the server accepts. The same password is stored in the secrets
  // file under "bureau".
  SmtpSink sink(dir / "sink", "accept", /*tls=*/true, std::string("relances:") + kSecret);
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  auto s = Service(&sink);
  s->OuvPdf();
  const std::string n = Letter(*s, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf");
  // The user name is given as it is, but "bureau" is only the name of an entry in the password
  // file, so the password itself does not pass through the call.
  mail::Resultat r = s->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "relances", "bureau",
                                     "dupont@exemple.fr", "compta@cabinet.fr", "Relance", "", n);
  EXPECT_TRUE(r.Envoye()) << r.message;
  ASSERT_EQ(sink.Count(), 1);
  EXPECT_EQ(sink.Received(1, "att"), PdfBytes());
  // Neither the exchange's outcome nor the message as received holds the password.
  EXPECT_EQ(r.message.find(kSecret), std::string::npos);
  EXPECT_EQ(sink.Received(1, "eml").find(kSecret), std::string::npos);

  // Without the server's certificate among the trusted ones, nothing goes.
  auto sans_ca = Service();
  // Everything is as before except the trusted authority, so the refusal comes from the
  // certificate alone.
  r = sans_ca->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "relances", "bureau",
                            "dupont@exemple.fr", "", "Relance", "", n);
  EXPECT_EQ(r.issue, mail::Issue::kRefuse) << r.message;
  // A wrong password: refused, and said so without the password.
  WriteFile(secrets, "bureau=mauvais-mot\n");
  // This service has already sent with the right password, and its refusal now shows that the
  // password file is read again and not kept from the first send.
  r = s->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), "relances", "bureau", "dupont@exemple.fr",
                      "", "Relance", "", n);
  EXPECT_EQ(r.issue, mail::Issue::kRefuse) << r.message;
  EXPECT_EQ(r.message.find("mauvais-mot"), std::string::npos) << r.message;
  EXPECT_EQ(sink.Count(), 1);
}

TEST_F(Mail, RefusalsAreFailuresNeverSent) {
  struct Case {
    const char* mode;
    const char* user;  // a user name: TLS is then required
    mail::Issue issue;
    long code;  // the server's last reply; -1: any
    const char* text;
  };
  // In SMTP a 5xx reply is final, hence kRefuse, while a 4xx reply means the server may accept
  // later, hence kTemporaire. Silence also counts as temporary, with code 0 because no reply came.
  // The last server accepts mail but offers no encryption, so a login must fail before the
  // password is sent.
  const Case cases[] = {
      {"refuse-rcpt", "", mail::Issue::kRefuse, 550, "refus\xE9"},
      {"greet-421", "", mail::Issue::kTemporaire, 421, "indisponible"},
      {"stall", "", mail::Issue::kTemporaire, 0, "ne r\xE9pond pas"},
      {"accept", "relances", mail::Issue::kRefuse, -1, "STARTTLS"},  // TLS not offered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // One folder per mode keeps the messages counted at the end apart from those of the other
    // cases.
    SmtpSink sink(dir / (std::string("sink-") + c.mode), c.mode);
    ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
    // The silent server is given up after a second and a half, against the usual 20 seconds.
    auto s = Service(nullptr, /*total_ms=*/1500);
    const std::string n = Letter(*s, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf");
    const mail::Resultat r = s->EnvoiMailPdf("compta@cabinet.fr", sink.Url(), c.user, "bureau",
                                             "dupont@exemple.fr", "", "Relance", "", n);
    EXPECT_FALSE(r.Envoye());
    EXPECT_EQ(r.issue, c.issue) << r.message;
    if (c.code >= 0) {
      EXPECT_EQ(r.code, c.code) << r.message;
    }
    EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
    // The message names the recipient, so a failure in a batch can be traced to its letter.
    EXPECT_NE(r.message.find("dupont@exemple.fr"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(kSecret), std::string::npos) << r.message;
    EXPECT_EQ(sink.Count(), 0);
  }
}

TEST_F(Mail, WrongSettingsAreNotTried) {
  // This server would accept a letter, so the count of 0 at the end shows that the wrong settings
  // were stopped before any message went out.
  SmtpSink sink(dir / "sink", "accept");
  ASSERT_NE(sink.Port(), 0) << "the loopback mail server did not start";
  auto s = Service();
  const std::string n = Letter(*s, "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf");
  const std::string url = sink.Url();
  struct Case {
    std::string from, server, user, secret, to, file, text;
  };
  // Each row departs from a working call in one setting, so the expected wording can only come
  // from that setting. The letter n really exists, which leaves the last two rows as the only ones
  // with a wrong file.
  const std::vector<Case> cases = {
      {"compta@cabinet.fr", url, "", "", "dupont@exemple.fr\r\nBcc: tous@exemple.fr", n,
       "adresse E-Mail unique"},
      {"compta@cabinet.fr", url, "", "", "dupont@exemple.fr,tous@exemple.fr", n,
       "adresse E-Mail unique"},
      {"compta@cabinet.fr", url, "", "", "", n, "adresse E-Mail unique"},
      {"compta", url, "", "", "dupont@exemple.fr", n,
       "exp\xE9"
       "diteur"},
      {"compta@cabinet.fr", "smtp://relances:" + std::string(kSecret) + "@127.0.0.1:25", "", "",
       "dupont@exemple.fr", n, "ni utilisateur ni mot de passe"},
      {"compta@cabinet.fr", "http://127.0.0.1/", "", "", "dupont@exemple.fr", n,
       "seuls smtp:// et smtps://"},
      {"compta@cabinet.fr", "file:///etc/passwd", "", "", "dupont@exemple.fr", n,
       "seuls smtp:// et smtps://"},
      {"compta@cabinet.fr", url + "/chemin", "", "", "dupont@exemple.fr", n, "incorrect"},
      {"compta@cabinet.fr", url, "relances", "banque", "dupont@exemple.fr", n, "introuvable"},
      {"compta@cabinet.fr", url, "", "", "dupont@exemple.fr", "../secret.Pdf", "incorrect"},
      {"compta@cabinet.fr", url, "", "", "dupont@exemple.fr", "absent.Pdf", "introuvable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to + " / " + c.server + " / " + c.file);
    const mail::Resultat r =
        s->EnvoiMailPdf(c.from, c.server, c.user, c.secret, c.to, "", "Relance", "", c.file);
    EXPECT_EQ(r.issue, mail::Issue::kParametres) << r.message;
    EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
    // Matters for the row whose server address contains the password: the message has to explain
    // the error without quoting the address in full.
    EXPECT_EQ(r.message.find(kSecret), std::string::npos) << r.message;
    // The first row's address contains a line break, which must not reach the message, so that it
    // stays on one line.
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
  }
  EXPECT_EQ(sink.Count(), 0);
}

}  // namespace
}  // namespace ky
