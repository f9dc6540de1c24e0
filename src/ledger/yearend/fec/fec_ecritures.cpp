// The writing of the tax-audit entries file: the movements gathered and put in the order of their
// entries, then each line built and written, in memory bounded whatever the ledger's size.
//
// The movement file is read once from start to end, by blocks; each journal movement becomes a
// record of what orders it (journal, order and movement numbers, record number, date) and what
// its line shows (account, amount, lettering date, piece, labels: the label lines are read as
// the movements are, about in the order of their file). The records are sorted by entry, in runs
// of a few megabytes kept in a temporary file of the process and merged (TriFec); each entry is
// dated by its earliest line and, when dated in the period, sorted again in the order of the
// file, its lettered lines going first through a sort by account and lettering date that gives
// them their lettering codes. The lines are then written as the last merge gives them. The
// chart and the journals are held in memory (their size is the chart's, not the ledger's).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "ledger/core/textexport/texte_export.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/run_sort.h"
#include "platform/base/temp_file.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Where a field lies in its record (from 0), from the ledger's layout table.
struct Place {
  std::size_t at = 0, width = 0;
  std::string_view In(std::string_view record) const { return record.substr(at, width); }
};
Place PlaceOf(CgFile f, CgChamp CgBuffers::*field) {
  const layout::Place place = CgLayoutTable().FieldOf(f, field).place();
  return {place.at(), place.size()};
}

struct PlacesEcrit {
  Place jal = PlaceOf(CgFile::Ecrit, &CgBuffers::JALM);
  Place journal = PlaceOf(CgFile::Ecrit, &CgBuffers::CODJAM);
  Place compte = PlaceOf(CgFile::Ecrit, &CgBuffers::NCM);
  Place date = PlaceOf(CgFile::Ecrit, &CgBuffers::DATM);
  Place ordre = PlaceOf(CgFile::Ecrit, &CgBuffers::ORDM);
  Place mvt = PlaceOf(CgFile::Ecrit, &CgBuffers::NOMVTM);
  Place lettrage = PlaceOf(CgFile::Ecrit, &CgBuffers::DATLETM);
  Place premLib = PlaceOf(CgFile::Ecrit, &CgBuffers::PREMLIBM);
  Place sens = PlaceOf(CgFile::Ecrit, &CgBuffers::SENSM);
  Place montant = PlaceOf(CgFile::Ecrit, &CgBuffers::MTM);
  Place piece1 = PlaceOf(CgFile::Ecrit, &CgBuffers::NOPM);
  Place piece2 = PlaceOf(CgFile::Ecrit, &CgBuffers::ANOPM);
  std::size_t longueur = 0;  // bytes a record must hold to be read
  PlacesEcrit() {
    for (const Place& p : {jal, journal, compte, date, ordre, mvt, lettrage, premLib, sens, montant,
                           piece1, piece2}) {
      longueur = std::max(longueur, p.at + p.width);
    }
  }
};

// An unsigned number written in base 256, most significant byte first (record numbers, order
// and movement numbers, stored dates); blanks stand for 0.
std::uint32_t Base256(std::string_view b) {
  bool blancs = true;
  for (char c : b) blancs = blancs && c == ' ';
  if (blancs) return 0;
  std::uint32_t n = 0;
  for (char c : b) n = (n << 8) | static_cast<unsigned char>(c);
  return n;
}

bool Supprime(std::string_view record) { return EstSupprime(record); }

// What a text holds for the export: without the blanks and control characters (DEL too) at
// its ends.
constexpr ByteSet kVide = kBlankAndControls.With('\x7F');

// The records of a file read by blocks of `parBloc` records: a record asked is served from the
// block that holds it, read once and kept while the blocks kept stay within `budget` bytes (the
// oldest block read goes first, its buffer taking the next block). A file walked from start to
// end is thus read once, through the same few buffers.
class LecteurBlocs {
 public:
  LecteurBlocs(std::int16_t canal, std::int32_t parBloc, std::size_t budget = 0)
      : canal_(canal), parBloc_(parBloc) {
    RecordFileService rf;
    longueur_ = rf.LongEnr(canal);
    nb_ = rf.NbEnr(canal);
    place_.assign(static_cast<std::size_t>(nb_ / parBloc_ + 1), -1);
    const std::size_t octetsBloc =
        static_cast<std::size_t>(parBloc_) * static_cast<std::size_t>(longueur_);
    garde_ = std::max<std::size_t>(1, budget / std::max<std::size_t>(1, octetsBloc));
  }
  std::int32_t Nombre() const { return nb_; }
  // Record e (from 1); empty beyond the end of the file.
  std::string_view Enr(std::int32_t e) {
    if (e < 1 || e > nb_) return {};
    const std::size_t b = static_cast<std::size_t>((e - 1) / parBloc_);
    std::int32_t p = place_[b];
    if (p < 0) {
      if (tenus_.size() < garde_) {
        tenus_.emplace_back();
        p = static_cast<std::int32_t>(tenus_.size() - 1);
      } else {
        p = static_cast<std::int32_t>(prochain_);
        prochain_ = (prochain_ + 1) % tenus_.size();
        place_[tenus_[static_cast<std::size_t>(p)].bloc] = -1;
      }
      Tenu& t = tenus_[static_cast<std::size_t>(p)];
      t.bloc = b;
      const std::int32_t debut = static_cast<std::int32_t>(b) * parBloc_ + 1;
      // Into the buffer of the block it replaces (of the same size but at the file's end): read
      // over, not filled first.
      RecordFileService().LireFichiers(canal_, debut, std::min(parBloc_, nb_ - debut + 1),
                                       t.octets);
      place_[b] = p;
    }
    const std::size_t at =
        static_cast<std::size_t>((e - 1) % parBloc_) * static_cast<std::size_t>(longueur_);
    return std::string_view(tenus_[static_cast<std::size_t>(p)].octets)
        .substr(at, static_cast<std::size_t>(longueur_));
  }

 private:
  struct Tenu {
    std::size_t bloc = 0;
    std::string octets;
  };
  std::int16_t canal_;
  std::int32_t parBloc_, longueur_ = 0, nb_ = 0;
  std::vector<std::int32_t> place_;  // by block number, the buffer holding it; -1 when none
  std::vector<Tenu> tenus_;          // the buffers, in the order first filled
  std::size_t prochain_ = 0;         // the buffer filled longest ago, once all are in use
  std::size_t garde_ = 1;            // buffers at most
};

// What the label reading keeps of the label file: a few blocks, enough for the label lines of a
// movement written away from the others.
constexpr std::size_t kBudgetLibelles = std::size_t{4} << 20;

// Bytes each sort holds in memory before it writes a run, and bytes read ahead in each run while
// the runs are merged.
std::size_t g_memoireTri = std::size_t{8} << 20;
constexpr std::size_t kLectureSuite = std::size_t{64} << 10;

// Records of any length, sorted by a key at a fixed place in each (compared byte by byte), in
// bounded memory: the platform's sort in runs, every run merged at once.
class TriFec {
 public:
  TriFec(std::size_t debutCle, std::size_t longCle)
      : tri_(Cle{debutCle, longCle},
             RunSortLimits{g_memoireTri, kLectureSuite, std::numeric_limits<std::size_t>::max()}) {}

  void Ajoute(std::string_view r) { tri_.Add(r); }
  // Ends the additions: the records are then given back by Suivant.
  void Lis() { tri_.Finish(); }
  // Gives back the memory and the temporary file, once every record is read.
  void Libere() { tri_.Release(); }
  // The next record in key order, valid until the next call; false when none is left.
  bool Suivant(std::string_view& r) { return tri_.Next(r); }

 private:
  struct Cle {
    std::size_t debut = 0, longueur = 0;
    bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
    // The keys' bytes compared once (a record shorter than its key ends it).
    int Compare(std::string_view a, std::string_view b) const {
      return a.substr(std::min(debut, a.size()), longueur)
          .compare(b.substr(std::min(debut, b.size()), longueur));
    }
    std::uint64_t Prefix(std::string_view r) const { return BytePrefix(r.substr(debut, longueur)); }
  };
  RunSort<Cle> tri_;
};

// A number written in `n` bytes, most significant first (so that it orders as its bytes do).
void AjouteGros(std::string& out, std::uint64_t v, int n) {
  for (int k = n - 1; k >= 0; --k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The record of a journal movement in the sorts: its key, then what its line shows (Ligne, then
// its piece, then its labels).
//   0  4  the entry's date (most significant byte first; 0 until the entry is dated)
//   4  6  the journal code as stored
//  10  4  the order number
//  14  2  the movement number
//  16  4  the record number
constexpr std::size_t kDebutEcriture = 4, kLongEcriture = 10;  // journal and order: the entry
constexpr std::size_t kDebutParEcriture = 4, kLongParEcriture = 16;
constexpr std::size_t kLongParDate = 20;
constexpr std::size_t kLigne = 20;  // where the Ligne begins
// Sorting by lettering: the account (10 bytes) and the lettering date (4), before the record.
constexpr std::size_t kLongLettrage = 14;

struct Ligne {
  std::int32_t jour = 0;      // the movement's date
  std::int32_t lettrage = 0;  // its lettering date
  std::int64_t centimes = 0;
  std::int64_t rangLettrage = 0;  // the number of its lettering code (0: none)
  std::uint32_t longLibelle = 0;
  std::uint16_t longPiece = 0;
  char compte[10] = {};
  bool garde = false;  // dated in the period: the rest is filled
  bool debit = false;
  bool endommage = false;  // its label chain leaves the file or comes back on itself
};

Ligne LigneDe(std::string_view r) {
  Ligne l;
  std::memcpy(&l, r.data() + kLigne, sizeof l);
  return l;
}
void EcritLigne(std::string& r, const Ligne& l) { std::memcpy(r.data() + kLigne, &l, sizeof l); }
std::string_view PieceDe(std::string_view r, const Ligne& l) {
  return r.substr(kLigne + sizeof(Ligne), l.longPiece);
}
std::string_view LibelleDe(std::string_view r, const Ligne& l) {
  return r.substr(kLigne + sizeof(Ligne) + l.longPiece, l.longLibelle);
}
std::uint32_t GrosDe(std::string_view b) {
  std::uint32_t n = 0;
  for (char c : b) n = (n << 8) | static_cast<unsigned char>(c);
  return n;
}
std::uint32_t OrdreDe(std::string_view r) { return GrosDe(r.substr(10, 4)); }
std::int32_t DateDe(std::string_view r) {
  return static_cast<std::int32_t>(GrosDe(r.substr(0, 4)));
}

struct Journal {
  std::string code;  // 6 characters as stored
  std::string nom;
  bool connu = false;
};

// The account names of the chart, found by number.
class Plan {
 public:
  explicit Plan(CgData& d) {
    const Place num = PlaceOf(CgFile::Pc, &CgBuffers::NCPC);
    const Place nom = PlaceOf(CgFile::Pc, &CgBuffers::NOMPC);
    LecteurBlocs pc(d.NF(CgFile::Pc), 1024);
    for (std::int32_t e = 1; e <= pc.Nombre(); ++e) {
      const std::string_view r = pc.Enr(e);
      if (Supprime(r) || r.size() < nom.at + nom.width) continue;
      comptes_.emplace_back(std::string(num.In(r)), std::string(TrimEndView(nom.In(r))));
    }
    std::sort(comptes_.begin(), comptes_.end());
  }
  // The name of the account stored as `numero` (10 characters); nullptr when it is missing.
  const std::string* Nom(std::string_view numero) const {
    auto it = std::lower_bound(comptes_.begin(), comptes_.end(), numero,
                               [](const auto& c, std::string_view n) { return c.first < n; });
    return it != comptes_.end() && it->first == numero ? &it->second : nullptr;
  }

 private:
  std::vector<std::pair<std::string, std::string>> comptes_;
};

// The label lines of a movement from its first label record, each without its trailing blanks,
// joined by one blank. A chain that leaves the file or comes back on itself stops there.
void Libelles(LecteurBlocs& libecr, std::uint32_t premier, const Place& texte, const Place& suivant,
              std::string& t, bool& endommage) {
  t.clear();
  std::int32_t l = static_cast<std::int32_t>(premier);
  for (std::int32_t pas = 0; l != 0; ++pas) {
    if (l > libecr.Nombre() || pas >= libecr.Nombre()) {
      endommage = true;
      break;
    }
    const std::string_view r = libecr.Enr(l);
    if (r.size() < texte.at + texte.width || r.size() < suivant.at + suivant.width) break;
    const std::string_view v = TrimView(texte.In(r), kVide);
    if (!v.empty()) {
      if (!t.empty()) t += ' ';
      t += v;
    }
    l = UnpackLink(suivant.In(r));
  }
}

std::int64_t Centimes(double x) { return std::llround(std::fabs(x) * 100.0); }

// The result counts the lines of accounts whose first character is worth 5 or less (a letter is
// worth 0).
bool CompteDeBilan(std::string_view compte) {
  return compte.empty() || compte[0] < '0' || compte[0] > '9' || compte[0] <= '5';
}

// The journals: those of the journal file, then any other code a movement carries (unknown), each
// found by its code as stored.
struct Journaux {
  std::vector<Journal> liste;
  std::unordered_map<std::string, std::uint16_t> rang;
  // A code not met yet is added as a journal missing from the journal file.
  void Note(const std::string& code) {
    auto [it, nouveau] = rang.emplace(code, static_cast<std::uint16_t>(liste.size()));
    if (nouveau) liste.push_back({code, {}, false});
  }
  Journal& De(std::string_view code) { return liste[rang.find(std::string(code))->second]; }
};

Journaux LitJournaux(CgData& d) {
  Journaux j;
  const Place code = PlaceOf(CgFile::Ja, &CgBuffers::CODJA);
  const Place nom = PlaceOf(CgFile::Ja, &CgBuffers::NOMJA);
  LecteurBlocs ja(d.NF(CgFile::Ja), 256);
  for (std::int32_t e = 1; e <= ja.Nombre(); ++e) {
    const std::string_view r = ja.Enr(e);
    if (Supprime(r) || r.size() < nom.at + nom.width) continue;
    j.liste.push_back({std::string(code.In(r)), std::string(TrimEndView(nom.In(r))), true});
  }
  for (std::size_t i = 0; i < j.liste.size(); ++i) {
    j.rang.emplace(j.liste[i].code, static_cast<std::uint16_t>(i));
  }
  return j;
}

// The label file, the places of a label record's text and link, and the text of a movement's
// labels (its buffer kept from one movement to the next).
struct SourceLibelles {
  LecteurBlocs& libecr;
  Place texte, suivant;
  std::string lu;
};

// The sort record of movement `m` (record `e` of the movement file): its key, then, when its date
// is in the period (from `jourDebut`), what its line shows. An earlier date leaves its entry out.
void EnrMouvement(const PlacesEcrit& P, std::string_view m, std::int32_t e, std::int32_t jourDebut,
                  std::int32_t let, SourceLibelles& lib, std::string& enr) {
  Ligne x;
  x.jour = static_cast<std::int32_t>(Base256(P.date.In(m)));
  enr.assign(4, '\0');
  enr += P.journal.In(m);
  AjouteGros(enr, Base256(P.ordre.In(m)), 4);
  AjouteGros(enr, Base256(P.mvt.In(m)) & 0xFFFF, 2);
  AjouteGros(enr, static_cast<std::uint32_t>(e), 4);
  enr.resize(kLigne + sizeof(Ligne));
  // An entry is dated by its earliest line: one line before the period leaves it out.
  if (x.jour >= jourDebut && x.jour > 0) {
    x.garde = true;
    const std::string_view compte = P.compte.In(m);
    std::copy(compte.begin(), compte.end(), x.compte);
    const double montant = KyNbCh::CVD(P.montant.In(m));
    x.debit = (P.sens.In(m) == "D") != (montant < 0);
    x.centimes = Centimes(montant);
    x.lettrage = let;
    // The line's piece: its first piece, else its second.
    std::string piece = ChampFec(P.piece1.In(m));
    if (piece.empty()) piece = ChampFec(P.piece2.In(m));
    Libelles(lib.libecr, Base256(P.premLib.In(m)), lib.texte, lib.suivant, lib.lu, x.endommage);
    x.longPiece = static_cast<std::uint16_t>(piece.size());
    x.longLibelle = static_cast<std::uint32_t>(lib.lu.size());
    enr += piece;
    enr += lib.lu;
  }
  EcritLigne(enr, x);
}

// Gathering: every journal movement in the order of the file, as a record sorted by entry, with
// what its line shows (unless its date, before the period, leaves its entry out); the account
// and date of each lettering up to the closing date.
void Rassemble(CgData& d, const PlacesEcrit& P, std::int32_t jourDebut, std::int32_t jourFin,
               Journaux& journaux, TriFec& parEcriture, TriFec& lettrages) {
  LecteurBlocs ecrit(d.NF(CgFile::Ecrit), 64);
  LecteurBlocs libecr(d.NF(CgFile::Libecr), 128, kBudgetLibelles);
  SourceLibelles lib{libecr,
                     PlaceOf(CgFile::Libecr, &CgBuffers::TEXTELIB),
                     PlaceOf(CgFile::Libecr, &CgBuffers::LIEN2LIB),
                     {}};
  std::string dernierCode, enr, cle;
  for (std::int32_t e = 1; e <= ecrit.Nombre(); ++e) {
    const std::string_view m = ecrit.Enr(e);
    if (m.size() < P.longueur || Supprime(m) || P.jal.In(m) != "O") continue;
    const std::string_view code = P.journal.In(m);
    if (code != dernierCode) {
      dernierCode = std::string(code);
      journaux.Note(dernierCode);
    }
    const std::int32_t let = static_cast<std::int32_t>(Base256(P.lettrage.In(m)));
    if (let != 0 && let <= jourFin) {
      cle.assign(P.compte.In(m));
      AjouteGros(cle, static_cast<std::uint32_t>(let), 4);
      lettrages.Ajoute(cle);
    }
    EnrMouvement(P, m, e, jourDebut, let, lib, enr);
    parEcriture.Ajoute(enr);
  }
}

// The records of a sort by entry, given back entry by entry: the lines of one journal and order
// number.
class LecteurEcritures {
 public:
  explicit LecteurEcritures(TriFec& tri) : tri_(tri) { encore_ = tri_.Suivant(suivant_); }
  // The next entry's records in ecriture[0 .. n) (the vector only grows); false when none is left.
  bool Suivante(std::vector<std::string>& ecriture, std::size_t& n) {
    if (!encore_) return false;
    cle_.assign(suivant_.substr(kDebutEcriture, kLongEcriture));
    n = 0;
    do {
      if (n == ecriture.size()) ecriture.emplace_back();
      ecriture[n++].assign(suivant_);
      encore_ = tri_.Suivant(suivant_);
    } while (encore_ && suivant_.substr(kDebutEcriture, kLongEcriture) == cle_);
    return true;
  }

 private:
  TriFec& tri_;
  std::string_view suivant_;
  std::string cle_;
  bool encore_ = false;
};

// Entries: the entry's date is its earliest line's. Only the entries dated in the period are
// kept, whole, their date in their key; their lettered lines go to `parLettrage`, the others to
// `parDate`. Returns the number of lines kept.
std::int64_t DateEcritures(TriFec& parEcriture, std::int32_t jourDebut, std::int32_t jourFin,
                           TriFec& parDate, TriFec& parLettrage) {
  std::int64_t total = 0;
  std::vector<std::string> ecriture;  // the records of one entry
  std::size_t n = 0;
  std::string avecLettrage;
  LecteurEcritures lecteur(parEcriture);
  while (lecteur.Suivante(ecriture, n)) {
    std::int32_t jour = LigneDe(ecriture[0]).jour;
    for (std::size_t k = 1; k < n; ++k) jour = std::min(jour, LigneDe(ecriture[k]).jour);
    if (jour < jourDebut || jour > jourFin || jour <= 0) continue;
    std::string date;
    AjouteGros(date, static_cast<std::uint32_t>(jour), 4);
    for (std::size_t k = 0; k < n; ++k) {
      std::string& enr = ecriture[k];
      enr.replace(0, 4, date);
      const Ligne l = LigneDe(enr);
      ++total;
      if (l.lettrage != 0 && l.lettrage <= jourFin) {
        avecLettrage.assign(l.compte, sizeof l.compte);
        AjouteGros(avecLettrage, static_cast<std::uint32_t>(l.lettrage), 4);
        avecLettrage += enr;
        parLettrage.Ajoute(avecLettrage);
      } else {
        parDate.Ajoute(enr);
      }
    }
  }
  return total;
}

// The lettering codes: on each account its lettering dates (up to the closing date) in date
// order are "A", "B" ... as the ledger's checks name lettering groups. The lettered lines, in
// the order of their account and lettering date, meet the letterings in the same order; each
// goes on to `parDate` with its code's number.
void CodesLettrage(TriFec& lettrages, TriFec& parLettrage, TriFec& parDate) {
  std::string_view lettrage, x;
  bool reste = lettrages.Suivant(lettrage);
  std::string derniere, enr;  // the last lettering met
  std::int64_t rang = 0;
  while (parLettrage.Suivant(x)) {
    const std::string_view cle = x.substr(0, kLongLettrage);
    while (reste && lettrage <= cle) {
      if (lettrage != derniere) {
        const bool memeCompte =
            !derniere.empty() && lettrage.substr(0, 10) == std::string_view(derniere).substr(0, 10);
        rang = memeCompte ? rang + 1 : 1;
        derniere.assign(lettrage);
      }
      reste = lettrages.Suivant(lettrage);
    }
    enr.assign(x.substr(kLongLettrage));
    Ligne l = LigneDe(enr);
    l.rangLettrage = derniere == cle ? rang : 0;
    EcritLigne(enr, l);
    parDate.Ajoute(enr);
  }
}

// What the writing keeps from one entry to the next: the file, the chart, the period's end, the
// anomalies already reported and the result counted.
struct Redaction {
  FichierTexteExport& fichier;
  const Plan& plan;
  std::int32_t jourFin = 0;
  std::int64_t total = 0;  // lines to write, for the progress shown
  FecSuivi& suivi;
  FecResultat& r;
  std::vector<std::string> inconnus;  // accounts already reported
  bool chaineSignalee = false;
  std::string texte;  // the text of a line, its buffer kept
};

// The journal of an entry; one missing from the journal file is reported the first time.
Journal& JournalEcriture(Journaux& journaux, std::string_view premier, FecResultat& r) {
  Journal& journal = journaux.De(premier.substr(4, 6));
  if (!journal.connu) {
    journal.connu = true;  // reported once
    r.journauxInconnus.push_back(std::string(TrimEndView(journal.code)));
    SystemFileService().Anomalie("Journal " + r.journauxInconnus.back() + " Inconnu ", "FEC",
                                 false);
  }
  return journal;
}

// The name of account `compte` in the chart; an account missing from it is reported once.
const std::string* NomCompte(std::string_view compte, Redaction& red) {
  const std::string* nom = red.plan.Nom(compte);
  if (nom != nullptr) return nom;
  const std::string nc(TrimEndView(compte));
  if (std::find(red.inconnus.begin(), red.inconnus.end(), nc) == red.inconnus.end()) {
    red.inconnus.push_back(nc);
    red.r.comptesInconnus.push_back(nc);
    SystemFileService().Anomalie("No de Compte " + nc + " Inconnu ", "RECHECRP", false);
  }
  return nullptr;
}

// Every mandatory column of every line, checked before the file is said done.
void ControleColonnes(const LigneFec& l, std::string_view compte, FecResultat& r) {
  const std::string vides = ColonnesVidesFec(l);
  if (vides.empty()) return;
  const std::string quelle = "Ligne " + std::to_string(r.lignes + 2) + " (Ecriture " +
                             l.EcritureNum + ", Compte " + std::string(TrimEndView(compte)) + ")";
  ++r.nbIncompletes;
  if (r.incompletes.size() < FecResultat::kIncompletesGardees) {
    r.incompletes.push_back(quelle + " : " + vides);
  }
  SystemFileService().Anomalie(quelle + " : Colonne(s) Obligatoire(s) Vide(s) : "_cp + vides, "FEC",
                               false);
}

// One line of the entry whose columns `l` already holds: the movement's columns, the line
// written and counted. Returns its debit less its credit.
std::int64_t EcritMouvement(std::string_view enr, LigneFec& l, Redaction& red) {
  const Ligne x = LigneDe(enr);
  MouvementLigneFec m;
  m.compte = std::string_view(x.compte, sizeof x.compte);
  m.compteLib = NomCompte(m.compte, red);
  m.libelle = LibelleDe(enr, x);
  m.debit = x.debit;
  m.centimes = x.centimes;
  m.lettrage = x.lettrage;
  m.rangLettrage = x.rangLettrage;
  ColonnesMouvementFec(l, m, red.jourFin);
  if (x.endommage && !red.chaineSignalee) {
    red.chaineSignalee = true;
    SystemFileService().Anomalie(
        "Chaînage des Libellés Endommagé sur l'Ecriture "_cp + l.EcritureNum, "FEC", false);
  }
  ControleColonnes(l, m.compte, red.r);
  red.texte.clear();
  AjouteLigneFec(red.texte, l);
  red.fichier.Ligne(red.texte);
  FecResultat& r = red.r;
  ++r.lignes;
  r.debit += l.Debit;
  r.credit += l.Credit;
  if (CompteDeBilan(l.CompteNum)) r.resultat += l.Debit - l.Credit;
  if ((r.lignes & 0x1FFF) == 0) red.suivi.Avance(r.lignes, red.total);
  return l.Debit - l.Credit;
}

// One entry, its records in ecriture[0 .. n): every line carries its journal, number, date and
// piece. An entry that does not balance is reported.
void EcritEcriture(const std::vector<std::string>& ecriture, std::size_t n, Journal& journal,
                   Redaction& red) {
  const std::string_view premier = ecriture[0];
  const std::string numero =
      std::string(TrimEndView(journal.code)) + "-" + std::to_string(OrdreDe(premier));
  ++red.r.ecritures;
  LigneFec l;
  l.JournalCode = journal.code;
  l.JournalLib = journal.nom;
  l.EcritureNum = numero;
  l.EcritureDate = l.ValidDate = l.PieceDate = DateDe(premier);
  std::vector<std::string_view> pieces;
  for (std::size_t k = 0; k < n; ++k) pieces.push_back(PieceDe(ecriture[k], LigneDe(ecriture[k])));
  l.PieceRef = PieceEcritureFec(pieces, numero, l.EcritureDate);
  std::int64_t solde = 0;
  for (std::size_t k = 0; k < n; ++k) solde += EcritMouvement(ecriture[k], l, red);
  if (solde != 0) {
    red.r.desequilibrees.push_back(numero);
    SystemFileService().Anomalie("Ecriture "_cp + numero + " du " +
                                     DateService().DateNoTexte(l.EcritureDate) +
                                     " Non Equilibrée : Ecart "_cp + TotalFec(solde),
                                 "FEC", false);
  }
}

}  // namespace

std::size_t FecMemoireTri(std::size_t octets) { return std::exchange(g_memoireTri, octets); }

std::string NomFichierFec(const std::string& DATF) {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "Fec" + DateFec(DateService().DateTexteNo(DATF)) + ".Txt";
}

std::string FecResultat::Message() const {
  std::string m = "Cumuls Debit @" + TotalFec(debit) + "@ Credit @" + TotalFec(credit) +
                  "@ Resultat @" + TotalFec(resultat) + "@   Sortie sur Fichier :  @" + fichier;
  if (!desequilibrees.empty()) {
    m += "@ - @" + std::to_string(desequilibrees.size()) +
         (desequilibrees.size() == 1 ? " Ecriture Non Equilibrée@ : "_cp
                                     : " Ecritures Non Equilibrées@ : "_cp);
    for (std::size_t i = 0; i < desequilibrees.size() && i < 5; ++i) {
      m += (i > 0 ? ", " : "") + desequilibrees[i];
    }
    if (desequilibrees.size() > 5) m += "...";
  }
  if (nbIncompletes > 0) {
    m += "@ - @Fichier Non Conforme : "_cp + std::to_string(nbIncompletes) +
         " Ligne(s) avec une Colonne Obligatoire Vide@ : "_cp;
    for (std::size_t i = 0; i < incompletes.size() && i < 5; ++i) {
      m += (i > 0 ? " ; " : "") + incompletes[i];
    }
    if (nbIncompletes > 5) m += "...";
  }
  return m;
}

std::string PieceEcritureFec(const std::vector<std::string_view>& pieces, const std::string& numero,
                             std::int32_t date) {
  std::string_view piece;
  for (const std::string_view p : pieces) {
    if (p.empty()) continue;
    if (piece.empty()) {
      piece = p;
    } else if (piece != p) {
      return numero;
    }
  }
  return !piece.empty() ? std::string(piece) : DateFec(date);
}

void ColonnesMouvementFec(LigneFec& l, const MouvementLigneFec& m, std::int32_t jourFin) {
  l.CompteNum.assign(m.compte);
  if (m.compteLib != nullptr) {
    l.CompteLib = *m.compteLib;
  } else {
    l.CompteLib.clear();
  }
  l.EcritureLib.assign(m.libelle);
  if (TrimView(l.EcritureLib, kVide).empty()) {
    l.EcritureLib = !TrimView(l.CompteLib, kVide).empty() ? l.CompteLib : l.JournalLib;
  }
  l.Debit = m.debit ? m.centimes : 0;
  l.Credit = m.debit ? 0 : m.centimes;
  if (m.lettrage != 0 && m.lettrage <= jourFin) {
    l.DateLet = m.lettrage;
    l.EcritureLet = m.rangLettrage != 0 ? CodeGroupeLettrage(m.rangLettrage) : std::string();
  } else {
    l.DateLet = 0;
    l.EcritureLet.clear();
  }
}

FecResultat EcritFec(CgData& d, const std::string& DATD, const std::string& DATF, FecSuivi& suivi) {
  static const PlacesEcrit P;
  DateService ds;
  const std::int32_t jourDebut = ds.DateTexteNo(DATD);
  const std::int32_t jourFin = ds.DateTexteNo(DATF);
  FecResultat r;
  r.fichier = NomFichierFec(DATF);
  Journaux journaux = LitJournaux(d);

  TriFec parEcriture(kDebutParEcriture, kLongParEcriture);
  TriFec lettrages(0, kLongLettrage);
  Rassemble(d, P, jourDebut, jourFin, journaux, parEcriture, lettrages);

  parEcriture.Lis();
  TriFec parDate(0, kLongParDate);
  TriFec parLettrage(0, kLongLettrage);
  const std::int64_t total = DateEcritures(parEcriture, jourDebut, jourFin, parDate, parLettrage);
  parEcriture.Libere();

  lettrages.Lis();
  parLettrage.Lis();
  CodesLettrage(lettrages, parLettrage, parDate);
  lettrages.Libere();
  parLettrage.Libere();

  // Writing, entry by entry in the order of their dates, journal codes and order numbers.
  parDate.Lis();
  const Plan plan(d);
  FichierTexteExport fichier(r.fichier, KyDec().DirFich());
  fichier.Ligne(EnteteFec());
  Redaction red{fichier, plan, jourFin, total, suivi, r, {}, false, {}};
  std::vector<std::string> ecriture;  // the records of one entry
  std::size_t n = 0;
  LecteurEcritures lecteur(parDate);
  while (lecteur.Suivante(ecriture, n)) {
    EcritEcriture(ecriture, n, JournalEcriture(journaux, ecriture[0], r), red);
  }
  suivi.Avance(r.lignes, total);
  fichier.Termine();
  return r;
}

}  // namespace ky
