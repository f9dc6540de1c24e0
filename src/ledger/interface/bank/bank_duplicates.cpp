// The statement already integrated: the list of the files posted in each bank journal, and the
// operations of a table already in the journal (bank_duplicates.h).
#include "ledger/interface/bank/bank_duplicates.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The fixed width with leading zeros matters: the hash is stored and compared as text, so 255 must
// give "00000000000000ff" each time. The buffer holds the 16 digits and the terminating zero.
std::string Hex16(std::uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

// Cuts at the first four ";" only, so the fifth field keeps the rest of the line: "a;b;c;d;e;f"
// gives "e;f" last. A line with fewer separators gives fewer than 5 fields, an empty one a single
// empty field, and the caller passes it over by that count.
std::vector<std::string> Champs(const std::string& ligne) {
  std::vector<std::string> f(1);
  for (char ch : ligne) {
    if (ch == ';' && f.size() < 5) {
      f.emplace_back();
    } else {
      f.back() += ch;
    }
  }
  return f;
}

// A label line as the ledger keeps it: 40 characters, blanks at the ends ignored.
std::string LibelleCompare(std::string_view l) { return Trim(l.substr(0, kLargeurLibelleBQ)); }

}  // namespace

EmpreinteReleve EmpreinteDe(std::string_view octets) {
  EmpreinteReleve e;
  std::uint64_t h = 14695981039346656037ull;
  // Read as unsigned: a byte such as 0xE9 taken as a signed char would spread its sign into the
  // upper bits of h, and the hashes already stored would no longer match.
  for (unsigned char c : octets) {
    h ^= c;
    h *= 1099511628211ull;
  }
  e.hash = h;
  e.taille = octets.size();
  return e;
}

// On failure e keeps what it held, so the result must be tested before e is used.
bool EmpreinteFichier(const std::string& chemin, EmpreinteReleve& e) {
  std::string octets;
  if (ReadRegularFile(chemin, octets) != 0) return false;
  e = EmpreinteDe(octets);
  return true;
}

std::string CheminRelevesIntegres() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "RelevesBQ.Dat";
}

std::string ReleveDejaIntegre(const std::string& journal, const EmpreinteReleve& e) {
  std::string texte;
  // A list that cannot be read, or is over the 16 MB limit, gives the same answer as a file never
  // integrated; NoteReleveIntegre, which rewrites the list, throws instead.
  if (!ReadRegular(CheminRelevesIntegres(), texte, std::size_t{16} << 20)) return "";
  std::istringstream in(texte);
  const std::string hash = Hex16(e.hash), taille = std::to_string(e.taille);
  for (std::string ligne; std::getline(in, ligne);) {
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    const std::vector<std::string> f = Champs(ligne);
    // The first match wins, and as new lines go at the end, a file noted twice is reported with
    // its earliest entry.
    if (f.size() == 5 && f[0] == Trim(journal) && f[1] == hash && f[2] == taille) {
      return "le " + f[3] + " (" + f[4] + ")";
    }
  }
  return "";
}

void NoteReleveIntegre(const std::string& journal, const EmpreinteReleve& e, const std::string& nom,
                       const std::string& date) {
  const std::string chemin = CheminRelevesIntegres();
  std::string texte;
  if (!ReadRegular(chemin, texte, std::size_t{16} << 20)) {
    // Only a list that does not exist yet may start empty. Going on after another error would
    // replace the existing list with the new line alone.
    if (errno != ENOENT) {
      // A list that cannot be read (a link, a folder, too long) is left alone: refused.
      const std::string refus = RefusedFileText(chemin, errno);
      throw KyError(57, refus.empty() ? "Lecture Impossible : " + chemin : refus);
    }
    texte.clear();
  }
  // Without this, a last line lacking its line end would take the new record into its name field.
  if (!texte.empty() && texte.back() != '\n') texte += '\n';
  std::string n = nom;
  for (char& ch : n) {
    // A line end inside the name would split the record in two.
    if (ch == ';' || ch == '\n' || ch == '\r') ch = ' ';
  }
  texte += Trim(journal) + ";" + Hex16(e.hash) + ";" + std::to_string(e.taille) + ";" + date + ";" +
           n + "\n";
  const std::string temp = chemin + ".Tmp";
  // The new list is written in full under another name first, so a failed write throws while the
  // former list is still in place.
  if (const int err = WriteNewFile(temp, texte); err != 0) {
    const std::string refus = RefusedFileText(temp, err);
    throw KyError(57, refus.empty() ? "Ecriture Impossible : " + temp : refus);
  }
  RecordFileService().RemplaceFichier(temp, chemin);
}

std::vector<OperationDejaPassee> OperationsDejaPassees(CgData& d, const std::string& compte,
                                                       const std::string& journal,
                                                       const LignesBQ& table, std::size_t max) {
  std::vector<OperationDejaPassee> r;
  // The search key gives the account 10 characters, so a blank or longer one finds nothing.
  if (Trim(compte).empty() || Trim(compte).size() > 10) return r;
  DateService ds;
  BracketListService bl;
  ChainService chaines;
  const std::string cpt = FitLeft(Trim(compte), 10);
  const std::string jal = Trim(journal);
  // The bank account's movements of that journal, by date: sense, cents, first label line and
  // order number. A date is read from the ledger once.
  using Mvt = std::tuple<std::string, std::int64_t, std::string, std::string>;
  std::map<std::string, std::vector<Mvt>> parDate;
  auto duJour = [&](const std::string& date) -> const std::vector<Mvt>& {
    // A date without movements is kept too, as an empty vector, and so is not searched again. The
    // references returned stay valid as dates are added, since std::map does not move its
    // elements.
    auto it = parDate.find(date);
    if (it != parDate.end()) return it->second;
    std::vector<Mvt>& v = parDate[date];
    const std::string stock = ds.DateTexteStock(date);
    std::string enr;
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrcpt), "O" + cpt + stock, enr, false);
    // The loop ends only because PreList takes the element it returns off enr.
    while (bl.NbListe(enr) > 0) {
      d.Lire(CgFile::Ecrit, std::atoi(bl.PreList(enr).c_str()));
      const CgBuffers& b = d.buf;
      // The key holds the account and date but not the journal, hence this filter.
      if (Trim(b.CODJAM) != jal || b.NCM != cpt || b.DATM != stock) continue;
      // b refers to d.buf, which the label read below fills again, so the movement's values are
      // copied out first.
      const std::string sens = b.SENSM;
      // Rounded, not truncated: 1.15 * 100 in floating point falls just under 115 and would become
      // 114.
      const std::int64_t cents = std::llround(KyNbCh::CVD(b.MTM) * 100);
      std::string ordre, mvt;
      DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
      std::string premier;
      const std::int16_t nf = d.NF(CgFile::Libecr);
      // A movement without a label line keeps premier empty, and so matches only an operation
      // whose first label is empty too.
      if (const std::int32_t e = chaines.PremChaine(nf); e != 0) {
        d.Lire(CgFile::Libecr, e);
        premier = LibelleCompare(KyNbCh::FRD(d.buf.TEXTELIB));
      }
      v.emplace_back(sens, cents, premier, ordre);
    }
    return v;
  };
  for (std::int32_t n = 1; n <= table.nombre && r.size() < max; ++n) {
    const LigneBQ l = table.ligne(n);
    if (!EstDateTamp(l.date)) continue;
    // An operation of 45.50 paid out has debit 0 and credit 4550, and is looked for as "C" with
    // 4550.
    const std::string sens = l.debit > 0 ? "D" : "C";
    const std::int64_t cents = l.debit > 0 ? l.debit : l.credit;
    const std::string premier = l.libelles.empty() ? "" : LibelleCompare(l.libelles.front());
    for (const Mvt& m : duJour(l.date)) {
      if (std::get<0>(m) == sens && std::get<1>(m) == cents && std::get<2>(m) == premier) {
        r.push_back({n, l, std::get<3>(m)});
        // One match is enough: an operation is listed once, with the order number of the first
        // movement that fits.
        break;
      }
    }
  }
  return r;
}

std::string TexteDoublonsBQ(const std::string& journal, const std::string& dejaIntegre,
                            const std::vector<OperationDejaPassee>& deja) {
  if (dejaIntegre.empty() && deja.empty()) return "";
  // "@" only switches bold in a box: the operations follow one another, each ended by ";".
  std::string t;
  if (!dejaIntegre.empty()) {
    t = "Ce Relevé a déjà été Intégré dans le Journal @"_cp + Trim(journal) + "@ " + dejaIntegre +
        ". ";
  }
  if (!deja.empty()) {
    t += "Opérations déjà Passées dans le Journal @"_cp + Trim(journal) + "@ :";
    for (const OperationDejaPassee& o : deja) {
      const LigneBQ& l = o.operation;
      // The label is shown whole here, although only its first 40 characters were compared; Trim
      // removes the padding of the grid's amount.
      t += " " + l.date + " " + (l.libelles.empty() ? std::string() : Trim(l.libelles.front())) +
           " " + Trim(MontantGrilleBQ(l.debit > 0 ? l.debit : l.credit)) + " (Ordre " + o.ordre +
           ");";
    }
    t += " ";
  }
  t += "Les Intégrer à nouveau les passerait une seconde fois. Cliquez sur @ Ok@ pour "
       "continuer quand même, sur @ Annuler@ pour y renoncer."_cp;
  return t;
}

}  // namespace ky
