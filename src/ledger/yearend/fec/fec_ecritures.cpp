// The writing of the tax-audit entries file: the movements gathered and put in the order of their
// entries, then each line built and written.
//
// The movement file is read once from start to end, by blocks, keeping for each journal movement
// what orders it (journal, order and movement numbers, date, record number) and what its line
// shows (account, amount, lettering date, piece); the entries are then sorted in memory. The
// labels of the movements kept are read next, walking the movements in the order of their file
// (the label lines of a movement are written with it, so their file is read about in its order).
// The lines are then written from memory alone. The chart, the journals and the label lines are
// read the same way: the cost grows with the movements, one pass each, whatever their order in
// the file, with a few blocks of each file held at a time.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "ledger/core/textexport/texte_export.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/base/cp1252.h"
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
  for (const CgField& fd : CgDesc(f).fields) {
    if (fd.buffer == field) {
      return {static_cast<std::size_t>(fd.pos - 1), static_cast<std::size_t>(fd.width)};
    }
  }
  return {};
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

// A text without the blanks and control characters at its ends.
std::string_view Taille(std::string_view v) {
  const auto vide = [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) == 0x7F;
  };
  while (!v.empty() && vide(v.front())) v.remove_prefix(1);
  while (!v.empty() && vide(v.back())) v.remove_suffix(1);
  return v;
}

std::string_view Droite(std::string_view v) {
  while (!v.empty() && (static_cast<unsigned char>(v.back()) < 33 ||
                        static_cast<unsigned char>(v.back()) == 255)) {
    v.remove_suffix(1);
  }
  return v;
}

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

// What the label pass keeps of the label file: a few blocks, enough for the label lines of a
// movement written away from the others.
constexpr std::size_t kBudgetLibelles = std::size_t{4} << 20;

// A journal movement as the gathering pass keeps it, in the order of its entry.
struct Mvt {
  std::uint32_t rec = 0;
  std::uint32_t detail = 0;       // its Detail; kNonGarde for a movement dated before the period
  std::int32_t jour = 0;          // the movement's date
  std::int32_t jourEcriture = 0;  // the entry's date
  std::uint32_t ordre = 0;
  std::uint16_t mvt = 0;
  std::uint16_t journal = 0;  // rank of the journal code
};
constexpr std::uint32_t kNonGarde = 0xFFFFFFFF;

// What the line of a movement shows, kept by the gathering pass (its texts in one arena).
struct Detail {
  char compte[10] = {};
  bool debit = false;
  bool endommage = false;  // its label chain leaves the file or comes back on itself
  std::int32_t lettrage = 0;
  std::int64_t centimes = 0;
  std::uint64_t piece = 0, libelle = 0;  // offsets in the arena
  std::uint16_t longPiece = 0;
  std::uint32_t longLibelle = 0;
};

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
      comptes_.emplace_back(std::string(num.In(r)), std::string(Droite(nom.In(r))));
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

// The lettering codes of the accounts: on each account its lettering dates (up to the closing
// date) in date order are "A", "B" ... as the ledger's checks name lettering groups.
class Lettrages {
 public:
  void Ajoute(std::string_view compte, std::int32_t jour) {
    Cle c;
    std::copy(compte.begin(), compte.end(), c.compte);
    c.jour = jour;
    cles_.push_back(c);
  }
  void Ferme() {
    std::sort(cles_.begin(), cles_.end());
    cles_.erase(std::unique(cles_.begin(), cles_.end()), cles_.end());
    rang_.resize(cles_.size());
    for (std::size_t i = 0; i < cles_.size(); ++i) {
      rang_[i] = i > 0 && std::equal(cles_[i].compte, cles_[i].compte + 10, cles_[i - 1].compte)
                     ? rang_[i - 1] + 1
                     : 1;
    }
  }
  std::string Code(std::string_view compte, std::int32_t jour) const {
    Cle c;
    std::copy(compte.begin(), compte.end(), c.compte);
    c.jour = jour;
    auto it = std::lower_bound(cles_.begin(), cles_.end(), c);
    if (it == cles_.end() || !(*it == c)) return {};
    return CodeGroupeLettrage(rang_[static_cast<std::size_t>(it - cles_.begin())]);
  }

 private:
  struct Cle {
    char compte[10] = {};
    std::int32_t jour = 0;
    bool operator<(const Cle& o) const {
      const int c = std::string_view(compte, 10).compare(std::string_view(o.compte, 10));
      return c != 0 ? c < 0 : jour < o.jour;
    }
    bool operator==(const Cle& o) const {
      return std::equal(compte, compte + 10, o.compte) && jour == o.jour;
    }
  };
  std::vector<Cle> cles_;
  std::vector<std::int64_t> rang_;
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
    const std::string_view v = Taille(texte.In(r));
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

}  // namespace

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
  return m;
}

FecResultat EcritFec(CgData& d, const std::string& DATD, const std::string& DATF, FecSuivi& suivi) {
  static const PlacesEcrit P;
  DateService ds;
  SystemFileService sf;
  const std::int32_t jourDebut = ds.DateTexteNo(DATD);
  const std::int32_t jourFin = ds.DateTexteNo(DATF);
  FecResultat r;
  r.fichier = NomFichierFec(DATF);

  // The journals: those of the journal file, then any other code a movement carries.
  std::vector<Journal> journaux;
  {
    const Place code = PlaceOf(CgFile::Ja, &CgBuffers::CODJA);
    const Place nom = PlaceOf(CgFile::Ja, &CgBuffers::NOMJA);
    LecteurBlocs ja(d.NF(CgFile::Ja), 256);
    for (std::int32_t e = 1; e <= ja.Nombre(); ++e) {
      const std::string_view j = ja.Enr(e);
      if (Supprime(j) || j.size() < nom.at + nom.width) continue;
      journaux.push_back({std::string(code.In(j)), std::string(Droite(nom.In(j))), true});
    }
  }
  std::unordered_map<std::string, std::uint16_t> rangJournal;
  for (std::size_t i = 0; i < journaux.size(); ++i) {
    rangJournal.emplace(journaux[i].code, static_cast<std::uint16_t>(i));
  }

  // Gathering: every journal movement, in the order of the file, and what the line of each shows
  // (unless its date, before the period, leaves its entry out).
  std::vector<Mvt> mvts;
  std::vector<Detail> details;
  std::string arena;  // the pieces, then the labels, of the movements kept
  Lettrages lettrages;
  {
    LecteurBlocs ecrit(d.NF(CgFile::Ecrit), 64);
    mvts.reserve(static_cast<std::size_t>(ecrit.Nombre()));
    std::string dernierCode;
    std::uint16_t dernierRang = 0;
    for (std::int32_t e = 1; e <= ecrit.Nombre(); ++e) {
      const std::string_view m = ecrit.Enr(e);
      if (m.size() < P.longueur || Supprime(m) || P.jal.In(m) != "O") continue;
      const std::string_view code = P.journal.In(m);
      if (code != dernierCode) {
        dernierCode = std::string(code);
        auto [it, nouveau] =
            rangJournal.emplace(dernierCode, static_cast<std::uint16_t>(journaux.size()));
        if (nouveau) journaux.push_back({dernierCode, {}, false});
        dernierRang = it->second;
      }
      Mvt v;
      v.rec = static_cast<std::uint32_t>(e);
      v.jour = static_cast<std::int32_t>(Base256(P.date.In(m)));
      v.ordre = Base256(P.ordre.In(m));
      v.mvt = static_cast<std::uint16_t>(Base256(P.mvt.In(m)));
      v.journal = dernierRang;
      const std::int32_t let = static_cast<std::int32_t>(Base256(P.lettrage.In(m)));
      if (let != 0 && let <= jourFin) lettrages.Ajoute(P.compte.In(m), let);
      // An entry is dated by its earliest line: one line before the period leaves it out.
      v.detail = kNonGarde;
      if (v.jour >= jourDebut && v.jour > 0) {
        v.detail = static_cast<std::uint32_t>(details.size());
        Detail& x = details.emplace_back();
        const std::string_view compte = P.compte.In(m);
        std::copy(compte.begin(), compte.end(), x.compte);
        const double montant = KyNbCh::CVD(P.montant.In(m));
        x.debit = (P.sens.In(m) == "D") != (montant < 0);
        x.centimes = Centimes(montant);
        x.lettrage = let;
        // The line's piece: its first piece, else its second.
        std::string piece = ChampFec(P.piece1.In(m));
        if (piece.empty()) piece = ChampFec(P.piece2.In(m));
        x.piece = arena.size();
        x.longPiece = static_cast<std::uint16_t>(piece.size());
        arena += piece;
        x.libelle = Base256(P.premLib.In(m));  // its first label record, until the labels are read
      }
      mvts.push_back(v);
    }
  }
  lettrages.Ferme();

  // Journal ranks in code order, so that entries of one day follow their journals' codes.
  {
    std::vector<std::uint16_t> ordre(journaux.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<std::uint16_t>(i);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint16_t a, std::uint16_t b) {
      return journaux[a].code < journaux[b].code;
    });
    std::vector<std::uint16_t> nouveau(journaux.size());
    std::vector<Journal> tries;
    for (std::size_t i = 0; i < ordre.size(); ++i) {
      nouveau[ordre[i]] = static_cast<std::uint16_t>(i);
      tries.push_back(std::move(journaux[ordre[i]]));
    }
    journaux = std::move(tries);
    for (Mvt& v : mvts) v.journal = nouveau[v.journal];
  }

  // Entries: the lines of one journal and order number; the entry's date is its earliest line's.
  // Only the entries dated in the period are kept, whole.
  const auto parEcriture = [](const Mvt& a, const Mvt& b) {
    if (a.journal != b.journal) return a.journal < b.journal;
    if (a.ordre != b.ordre) return a.ordre < b.ordre;
    if (a.mvt != b.mvt) return a.mvt < b.mvt;
    return a.rec < b.rec;
  };
  std::sort(mvts.begin(), mvts.end(), parEcriture);
  {
    std::size_t garde = 0;
    for (std::size_t i = 0; i < mvts.size();) {
      std::size_t j = i;
      std::int32_t jour = mvts[i].jour;
      while (j < mvts.size() && mvts[j].journal == mvts[i].journal &&
             mvts[j].ordre == mvts[i].ordre) {
        jour = std::min(jour, mvts[j].jour);
        ++j;
      }
      if (jour >= jourDebut && jour <= jourFin && jour > 0) {
        for (std::size_t k = i; k < j; ++k) {
          mvts[k].jourEcriture = jour;
          mvts[garde++] = mvts[k];
        }
      }
      i = j;
    }
    mvts.resize(garde);
  }
  std::stable_sort(mvts.begin(), mvts.end(), [](const Mvt& a, const Mvt& b) {
    if (a.jourEcriture != b.jourEcriture) return a.jourEcriture < b.jourEcriture;
    if (a.journal != b.journal) return a.journal < b.journal;
    return a.ordre < b.ordre;
  });

  // The labels of the movements kept, walking them in the order of their file.
  {
    const Place texteLib = PlaceOf(CgFile::Libecr, &CgBuffers::TEXTELIB);
    const Place suivantLib = PlaceOf(CgFile::Libecr, &CgBuffers::LIEN2LIB);
    LecteurBlocs libecr(d.NF(CgFile::Libecr), 128, kBudgetLibelles);
    std::vector<std::uint32_t> gardes;
    gardes.reserve(mvts.size());
    for (const Mvt& v : mvts) gardes.push_back(v.detail);
    std::sort(gardes.begin(), gardes.end());
    std::string texte;
    for (const std::uint32_t i : gardes) {
      Detail& x = details[i];
      Libelles(libecr, static_cast<std::uint32_t>(x.libelle), texteLib, suivantLib, texte,
               x.endommage);
      x.libelle = arena.size();
      x.longLibelle = static_cast<std::uint32_t>(texte.size());
      arena += texte;
    }
  }

  // Writing, from memory.
  const Plan plan(d);
  FichierTexteExport fichier(r.fichier);
  fichier.Ligne(EnteteFec());
  const std::int64_t total = static_cast<std::int64_t>(mvts.size());
  std::vector<std::string> inconnus;  // accounts already reported
  bool chaineSignalee = false;
  LigneFec l;
  std::string texte;
  for (std::size_t i = 0; i < mvts.size();) {
    const Mvt& premier = mvts[i];
    Journal& journal = journaux[premier.journal];
    if (!journal.connu) {
      journal.connu = true;  // reported once
      r.journauxInconnus.push_back(std::string(Droite(journal.code)));
      sf.Anomalie("Journal " + r.journauxInconnus.back() + " Inconnu ", "FEC", false);
    }
    const std::string numero =
        std::string(Droite(journal.code)) + "-" + std::to_string(premier.ordre);
    std::int64_t solde = 0;
    ++r.ecritures;
    l.JournalCode = journal.code;
    l.JournalLib = journal.nom;
    l.EcritureNum = numero;
    l.EcritureDate = l.ValidDate = l.PieceDate = premier.jourEcriture;
    // The entry's piece, which every line carries: the one its lines give (the first piece of a
    // line, else its second), the entry's number when they give different ones, the entry's
    // date when none gives one.
    {
      std::string_view piece;
      bool plusieurs = false;
      for (std::size_t k = i; k < mvts.size() && mvts[k].journal == premier.journal &&
                              mvts[k].ordre == premier.ordre && !plusieurs;
           ++k) {
        const Detail& x = details[mvts[k].detail];
        const std::string_view p = std::string_view(arena).substr(x.piece, x.longPiece);
        if (p.empty()) continue;
        if (piece.empty()) {
          piece = p;
        } else {
          plusieurs = piece != p;
        }
      }
      l.PieceRef = plusieurs        ? numero
                   : !piece.empty() ? std::string(piece)
                                    : DateFec(premier.jourEcriture);
    }
    for (; i < mvts.size() && mvts[i].journal == premier.journal && mvts[i].ordre == premier.ordre;
         ++i) {
      const Detail& x = details[mvts[i].detail];
      const std::string_view compte(x.compte, sizeof x.compte);
      l.CompteNum.assign(compte);
      const std::string* nom = plan.Nom(compte);
      if (nom != nullptr) {
        l.CompteLib = *nom;
      } else {
        l.CompteLib.clear();
        const std::string n(Droite(compte));
        if (std::find(inconnus.begin(), inconnus.end(), n) == inconnus.end()) {
          inconnus.push_back(n);
          r.comptesInconnus.push_back(n);
          sf.Anomalie("No de Compte " + n + " Inconnu ", "RECHECRP", false);
        }
      }
      l.EcritureLib.assign(std::string_view(arena).substr(x.libelle, x.longLibelle));
      if (x.endommage && !chaineSignalee) {
        chaineSignalee = true;
        sf.Anomalie("Chaînage des Libellés Endommagé sur l'Ecriture "_cp + numero, "FEC", false);
      }
      if (Taille(l.EcritureLib).empty()) {
        l.EcritureLib = !Taille(l.CompteLib).empty() ? l.CompteLib : journal.nom;
      }
      l.Debit = x.debit ? x.centimes : 0;
      l.Credit = x.debit ? 0 : x.centimes;
      if (x.lettrage != 0 && x.lettrage <= jourFin) {
        l.DateLet = x.lettrage;
        l.EcritureLet = lettrages.Code(compte, x.lettrage);
      } else {
        l.DateLet = 0;
        l.EcritureLet.clear();
      }
      texte.clear();
      AjouteLigneFec(texte, l);
      fichier.Ligne(texte);
      ++r.lignes;
      r.debit += l.Debit;
      r.credit += l.Credit;
      solde += l.Debit - l.Credit;
      if (CompteDeBilan(l.CompteNum)) r.resultat += l.Debit - l.Credit;
      if ((r.lignes & 0x1FFF) == 0) suivi.Avance(r.lignes, total);
    }
    if (solde != 0) {
      r.desequilibrees.push_back(numero);
      sf.Anomalie("Ecriture "_cp + numero + " du " + ds.DateNoTexte(premier.jourEcriture) +
                      " Non Equilibrée : Ecart "_cp + TotalFec(solde),
                  "FEC", false);
    }
  }
  suivi.Avance(r.lignes, total);
  fichier.Termine();
  return r;
}

}  // namespace ky
