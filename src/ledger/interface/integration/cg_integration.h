// The integration of an interface buffer into the ledger of the current company: the choice of
// the file (search folders, candidates, the distribution table Rep.Txt), the verification pass
// and the posting pass, and the menu program IntegCKy· that runs them on the screen.
//
// The integration is all or nothing. The verification pass reads the whole file first and
// changes nothing; a file with a blocking fault (unknown journal or column, bad date, sense or
// amount, unbalanced journal or month, title account, non-postable analytic code, no end line,
// lines after the end line...) is refused: the faults are recorded, nothing is posted and the
// file stays where it was. Only a file found sound gets its missing accounts and analytic codes
// created and is posted; the buffer is deleted once every line is posted.
//
// The posting pass keeps a trace, <company folder><code>IntegCKy.txt, whose lines naming what was
// posted reach the disk in the same commit as the movements they name, at the end of an entry:
// a run cut off (machine stopped, program killed) leaves whole entries only, and tells at the
// next start exactly which lines of the buffer were posted; the run can then go on at the first
// line not posted, posting nothing twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/buffer/cg_buffer.h"

namespace ky {

class CgData;

// ---- Run parameters -------------------------------------------------------------------------

// Distribution mode (F4: each account's share; F5: the complementary share).
enum class ModeRepartition { Aucun, Part, Complement };

struct RepartitionCompte {
  std::string compte;  // as written in Rep.Txt
  double pourcentage = 0;
};

struct IntegParams {
  std::string LJal = "[]";  // journal translation pairs [[from,to],...]
  std::string LCol = "[]";  // column translation lists, parallel to LJal
  bool trace = false;       // F12: trace of the balance check (VerBalTampCg.dat)
  ModeRepartition repartition = ModeRepartition::Aucun;
  std::vector<RepartitionCompte> table;  // sorted by account (byte order)
  bool gestionAna = false;               // the company manages analytics (PARCG ANA)
  bool gestionBud = false;               // and budgets (PARCG BUD)
  // The first line to post (from 1): a run cut short resumed there (IntegInterrompue::reprise)
  // leaves alone the lines before it, which it posted.
  std::int32_t reprise = 1;
  // The buffer's lines (sorted) whose movement is posted with the indicator INDM "O": the
  // older buffer's lines of code 2 (a sense taken from the amount's sign). Every other movement
  // gets "N". Kept by the trace as their content check.
  std::vector<std::int32_t> indicateurO;
  // Nothing is created: an account or analytic code the ledger lacks is a blocking fault, as the
  // posting would meet it (the older buffer's import confirmed with F6).
  bool sansCreation = false;
  // The buffer's movement lines (sorted) that begin an entry, set by an import whose file numbers
  // its entries: an entry then ends only where the next one begins, wherever its running balance
  // comes back to 0, and each must balance. Empty: an entry ends where its balance comes back to
  // 0.
  std::vector<std::int32_t> debutsEcriture;
  // The name given to an account created when no line of the buffer names it ("": "Compte créé
  // par l'intégration"); the verification says so for each.
  std::string nomCompteCree;
  // The buffer opens a new exercise whose files start empty (the closing checks it before its
  // switch): the totals the buffer makes are counted from zero, not from the ledger's.
  bool exerciceNeuf = false;
  // The user said to integrate again a buffer that the traces remember as integrated but not
  // deleted (IntegInterrompue::DejaIntegre): otherwise it is refused.
  bool encore = false;
};

// The translation and distribution a run posts with, as its trace keeps them (one line of
// text): a run cut short goes on only with the same ones, so that the lines it has left are
// posted as the first ones were. The table of Rep.Txt is kept as its content check.
std::string TexteParamsInteg(const IntegParams& p);
// "" when `avant`, the text kept by the trace of a run cut short, is that of `p`; otherwise
// what differs, as the user is told ("elle a été faite avec la répartition F4 ...").
std::string EcartParamsInteg(const std::string& avant, const IntegParams& p);

// ---- Folders searched and Rep.Txt -------------------------------------------------------------

// The folders searched for buffers besides the company folder, one a line in
// <system folder>DossiersInterface.txt (a relative folder is taken from the data folder; blank
// lines and lines beginning with "#" are skipped, and so is a folder below the data folder
// reached through a link). In each folder F the buffer <code>TampCG.Dat is looked for in F,
// F/Fich/<code> and F/<code>. No file outside them is ever read.
std::vector<std::string> DossiersInterface();
std::string CheminDossiersInterface();

// A company code as typed on the choice screen: two characters 0-9 or A-Z once in upper case.
bool CodeEmetteurValide(const std::string& XE);

struct CandidatTamp {
  std::string chemin;
  std::int64_t taille = 0;
  std::string date, heure;  // of its last change
  bool dossierEntreprise = false;
};
// The buffers <XE>TampCG.Dat that hold movements: the company folder first, then each search
// folder in order (the company folder itself is never listed twice). XE must be valid.
std::vector<CandidatTamp> ChercheCandidats(const std::string& XE);
// Every buffer of any company code in the same folders (the manual search).
std::vector<CandidatTamp> ChercheTousCandidats();

// Rep.Txt of the data folder: one line per account, the account, blanks or TABs, the percentage
// ("," or "." as decimal point). Status: 0 read, 1 no file, 2 a faulty line (Message says which).
// The table comes back sorted by account, equal accounts in file order.
int LitRepartition(std::vector<RepartitionCompte>& table, std::string& Message);
std::string CheminRepartition();
// The percentage of the account in the sorted table (binary search); false when absent.
bool ChercheRepartition(const std::vector<RepartitionCompte>& table, const std::string& compte,
                        double& pourcentage);

// ---- Verification -----------------------------------------------------------------------------

struct IntegErreur {
  std::int32_t ligne = 0;  // line of the file, from 1
  std::string message;
  std::string valeur;
  std::string texte;  // the line
  bool bloquante = true;
  // "Erreur d'Intégration - Ligne No <n> - <message> : ..<valeur>.. Dans : <texte>"
  std::string Texte() const;
  // The same fault as one line of an error list on the screen (TexteErreurEcran).
  std::string TexteEcran() const;
};
// A fault as a line of an error list on the screen, where no markup is drawn: "Ligne <n> : "
// (absent for line 0, the whole file), the message without its markup, then " : " and the value
// without its trailing blanks ("(vide)" for a blank one); no value, nothing after the message.
std::string TexteErreurEcran(std::int32_t ligne, const std::string& message,
                             const std::string& valeur);

struct CompteACreer {
  std::string numero;  // 10 characters, as in the buffer
  std::string nom;
};
struct AnalytiqueACreer {
  std::string code;  // 30 characters, as in the buffer
  std::string titre;
};

struct IntegVerification {
  std::int32_t lignes = 0;      // lines read before the end line
  std::int32_t mouvements = 0;  // movement lines
  std::vector<IntegErreur> erreurs;
  std::vector<CompteACreer> comptes;
  std::vector<AnalytiqueACreer> analytiques;
  std::int32_t NbBloquantes() const;
  bool Acceptee() const { return NbBloquantes() == 0; }
};

// What the passes show while they run. Every member has a default that shows nothing.
class IntegSuivi {
 public:
  virtual ~IntegSuivi() = default;
  enum class Passe { Verification, Integration };
  // Line n of N of the file is being dealt with (N: lines before the end line).
  virtual void Ligne(Passe, std::int32_t /*n*/, std::int32_t /*N*/, const TampLigne& /*l*/) {}
  // A further label line of the movement being posted.
  virtual void Complement(const std::string& /*libelle*/) {}
  // "Création de <account> <name>" and the like.
  virtual void Creation(const std::string& /*texte*/) {}
  // The pass is over (the last line shown must be the last one dealt with).
  virtual void FinPasse(Passe) {}
};

// The lines of the file before its end line (the count shown as "of N").
std::int32_t CompteLignesTamp(const std::string& chemin);

// Reads the whole buffer and checks every line against the ledger. Nothing is written to the
// ledger; each fault is recorded as an integration error (anomaly tag "IntegCKy"), and with the
// trace asked the file VerBalTampCg.dat is written.
IntegVerification VerifieTamp(CgData& d, const std::string& chemin, const IntegParams& p,
                              IntegSuivi& suivi);

// The account creation shared by the imports: the account numbered `numero` (10 characters)
// named `nom`, its settings from its first character, then from the nearest title account above
// it. Returns its record number.
std::int32_t CreeCompteInteg(CgData& d, const std::string& numero, const std::string& nom,
                             bool gestionAna, bool gestionBud);
// A postable analytic code with the next internal code. False (anomaly "Saturation du Fichier
// des Code Analyse") when no internal code is left.
bool CreeAnalytiqueInteg(CgData& d, const std::string& code, const std::string& titre);

// ---- Posting ----------------------------------------------------------------------------------

struct IntegResultat {
  enum Etat { Integre, Refuse, Annule } etat = Annule;
  // The posting stopped on a fault of the files (a write the disk refused): what was written
  // stays, the trace says which lines, and the caller's update must leave the rebuild mark.
  bool arretSurFaute = false;
  IntegVerification verification;
  std::int32_t mouvements = 0;  // movements posted (difference lines included)
  std::string message;          // what the user is told at the end (one line)
  std::string detail;           // and under it
  // What the reading of an imported file told without refusing it (also recorded as
  // anomalies), listed under the result.
  std::vector<std::string> remarques;
};

// The whole integration of one file, without any question: the file read once; its
// verification; if accepted, the creations, the posting pass of the very bytes verified, then
// the file deleted if it still lies under its name as it was read (a buffer written anew
// meanwhile stays). Runs inside the caller's start and end notices of an updating program; no
// exception leaves it. A resume (p.reprise above 1) is refused, nothing posted, unless the
// trace of the run cut short names this very buffer, resumes at that line and kept these
// parameters. A buffer that a trace remembers as integrated but not deleted (same fingerprint,
// whatever was integrated since) is refused, nothing posted, unless p.encore. A read or write
// refused by the disk is told naming the file that failed. A buffer integrated whole that cannot
// be deleted afterwards is said ("intégré, mais n'a pas pu être supprimé", with the reason) and
// stays; the trace keeps it as integrated.
IntegResultat IntegreTamp(CgData& d, const std::string& chemin, const IntegParams& p,
                          IntegSuivi& suivi);

// ---- Trace of the posting pass --------------------------------------------------------------

std::string CheminTraceInteg();
// The mark of the run that wrote the trace, beside it: <company folder><code>IntegCKy.Marque.
std::string CheminMarqueInteg();

struct IntegInterrompue {
  bool interrompue = false;  // a trace without its end
  std::string tamp;          // the buffer of that run, where it lies now
  std::string nom;           // as the trace names it: relative to the company folder (or a
                             // full path: a buffer elsewhere, or a trace of an older version)
  std::string marque;        // the mark of the run that wrote it ("" in an older trace)
  // Why the trace is not acted on ("" when it is): not made by a run on this company in this
  // folder (its mark is not the one of CheminMarqueInteg), a buffer named outside the folder, or
  // an older trace, without a mark, whose buffer is no longer in the company folder as it read
  // it. Then `reprise` is 0; the buffers it remembers are refused all the same.
  std::string empreinte;         // the buffer's content check (as it was when the run started)
  std::int32_t lignes = 0;       // its lines
  std::int32_t anterieures = 0;  // lines 1 .. anterieures posted by the run this one resumed
  std::string parametres;        // TexteParamsInteg of that run ("" in a trace without them)
  std::vector<std::int32_t> integrees;     // lines posted (or with nothing to post), in order
  std::vector<std::int32_t> enCours;       // lines whose posting had started and not ended
  std::vector<std::string> autresEnCours;  // difference lines started and not ended
  // What is wrong with the trace ("" when it reads soundly): a count beyond any buffer, a line
  // beyond the count, a count that is not the buffer's. A damaged trace is told, never fatal.
  std::string defaut;
  // The first line not posted when the run can go on there without posting anything twice (the
  // trace sound, the buffer still the one it read, every line before it posted, none after it,
  // none left in part); lignes + 1 when only the end is left to do; 0 when it cannot.
  std::int32_t reprise = 0;
  // A complete trace whose buffer (the one of `empreinte`) was integrated, but could not be
  // deleted: that buffer is not integrated again unless the user says so (IntegParams::encore).
  bool nonSupprime = false;
  std::string refus;
  // The buffers integrated and not deleted (this run's own included), by fingerprint, with
  // their path ("" when the trace names none it may act on): remembered from run to run while
  // they are there with the same bytes, whatever is integrated between.
  std::vector<std::pair<std::string, std::string>> gardes;
  // Whether the buffer of fingerprint `empreinte` was integrated and not deleted.
  bool DejaIntegre(const std::string& empreinte) const;
  // What the user is told: lines posted, line cut, lines not posted, where the trace is.
  std::string Message() const;
  // What the user is told of a trace refused: the file and why (one message box).
  std::string MessageRefus() const;
};
// The state the last trace tells, its numbers checked against the buffer it names (when that
// buffer is still the one the run read) and bounded. A commit left in the records journal of the
// company folder is finished first.
IntegInterrompue LitTraceInteg();
// The content check of a buffer file as the trace keeps it.
std::string EmpreinteTamp(const std::string& chemin);

// When what was posted goes to the disk, with the trace lines naming it, in one commit: at the end
// of an entry, never inside one, once `lignes` lines were posted since the last point (1: each
// entry), or `millisecondes` have passed since it (0: no bound of time), or the update holds back
// `octets` bytes. A run cut short loses at most that much work, which it posts again when resumed.
// Each commit syncs the journal of the update once: a point for each entry would cost a sync a
// few lines. Until their commit the trace lines wait in memory up to `attente` bytes, then go to
// the update's journal with the writes of that commit (which spill there in turn past their own
// bound): an entry of any size, and a group of them, holds little of its trace in memory.
struct PointsInteg {
  std::int32_t lignes = 4096;
  std::int32_t millisecondes = 250;
  std::size_t octets = std::size_t{16} << 20;
  std::size_t attente = std::size_t{64} << 10;
};
// PointsInteg{}: the program's own.
void SetPointsInteg(const PointsInteg& p);
const PointsInteg& PointsIntegEnVigueur();

// ---- The menu program -------------------------------------------------------------------------

// IntegCKy·: tells of an interrupted run, asks the company code of the buffer, finds and
// proposes the candidates, then verifies and posts the file chosen, showing its progress.
// NomFich given: no screen of choice (the translation lists are used as given).
void IntegCKy(CgData& d, std::string& NomFich, const std::string& LJal, const std::string& LCol);

// The two passes of IntegCKy· on a file its caller names (no choice, no question), with their
// progress on the screen, inside the start and end notices of an updating program; what came of
// them is given back, not shown.
IntegResultat IntegreTampEcran(CgData& d, const std::string& NomFich, const IntegParams& p);
// What came of a run as IntegCKy· shows it: its message, its detail and its first faults, until a
// key is struck.
void BilanIntegEcran(const IntegResultat& r);

}  // namespace ky
