// The lines of the tax-audit entries file: the header, one movement line, and the forms of its
// dates, amounts and texts.
//
// The file, byte by byte:
//   character set   ISO-8859-15 (the ledger's CP1252 converted; see Iso885915)
//   line end        CR LF, after every line including the last
//   separator       TAB (09) between two columns, none before the first or after the last
//   line 1          the eighteen column names below, in this order
//   lines 2 ...     one per movement line, eighteen columns:
//
//    #  column          value
//    1  JournalCode     journal code, trimmed
//    2  JournalLib      journal name, trimmed ("" for a journal missing from the journal file)
//    3  EcritureNum     "<journal code>-<order number>", shared by every line of the entry
//    4  EcritureDate    the entry's date, AAAAMMJJ
//    5  CompteNum       account number, trimmed
//    6  CompteLib       account name, trimmed ("" for an account missing from the chart)
//    7  CompAuxNum      empty (no auxiliary accounts)
//    8  CompAuxLib      empty
//    9  PieceRef        the entry's piece: the one its lines give (first piece number, else the
//                       second), the entry's number when they differ, else the entry's date
//   10  PieceDate       the entry's date, AAAAMMJJ
//   11  EcritureLib     the movement's label lines, each trimmed, joined by one blank; without
//                       labels the account's name (else the journal's)
//   12  Debit           the amount on the debit side, "0,00" on the other
//   13  Credit          the amount on the credit side, "0,00" on the other
//   14  EcritureLet     the lettering code of the account's lettering when the movement was
//                       wholly lettered on or before the closing date, else empty
//   15  DateLet         that lettering date, AAAAMMJJ, else empty
//   16  ValidDate       the entry's date, AAAAMMJJ (the ledger keeps no other validation date)
//   17  Montantdevise   empty (no foreign currency)
//   18  Idevise         empty
//
//   amounts   absolute value, two decimals, decimal comma, no sign, no grouping: 1234,50
//   texts     no blank or control character at either end; a control character inside becomes
//             a blank, so that a TAB, CR or LF in a label never breaks a line or a column
#include <iconv.h>

#include <array>
#include <chrono>

#include "ledger/yearend/fec/fec.h"

namespace ky {
namespace {

bool Controle(unsigned char c) { return c < 0x20 || c == 0x7F; }

// One CP1252 byte in ISO-8859-15, as the system's iconv translates it (its transliteration for
// the characters ISO-8859-15 lacks); a byte with no character, or a control byte, is a blank.
const std::array<std::string, 256>& TableIso() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    iconv_t cd = iconv_open("ISO-8859-15//TRANSLIT", "CP1252");
    for (int b = 0; b < 256; ++b) {
      const unsigned char c = static_cast<unsigned char>(b);
      if (b == '\t') {
        t[b] = "\t";
        continue;
      }
      if (Controle(c)) {
        t[b] = " ";
        continue;
      }
      if (b < 0x80) {
        t[b] = std::string(1, static_cast<char>(b));
        continue;
      }
      t[b] = "?";
      if (cd == reinterpret_cast<iconv_t>(-1)) continue;
      char in[1] = {static_cast<char>(b)};
      char out[16];
      char* pin = in;
      char* pout = out;
      std::size_t nin = 1, nout = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &pin, &nin, &pout, &nout) == static_cast<std::size_t>(-1)) {
        t[b] = " ";  // 81, 8D, 8F, 90, 9D: no character in CP1252
      } else {
        t[b].assign(out, static_cast<std::size_t>(pout - out));
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return t;
  }();
  return table;
}

const char* const kColonnes[18] = {
    "JournalCode", "JournalLib",  "EcritureNum", "EcritureDate", "CompteNum",     "CompteLib",
    "CompAuxNum",  "CompAuxLib",  "PieceRef",    "PieceDate",    "EcritureLib",   "Debit",
    "Credit",      "EcritureLet", "DateLet",     "ValidDate",    "Montantdevise", "Idevise"};

}  // namespace

const std::string& EnteteFec() {
  static const std::string entete = [] {
    std::string e;
    for (int i = 0; i < 18; ++i) {
      if (i > 0) e += '\t';
      e += kColonnes[i];
    }
    return e;
  }();
  return entete;
}

namespace {

// Appends text `v` as a column holds it: trimmed, a control character inside a blank, in
// ISO-8859-15.
void AjouteChamp(std::string& out, std::string_view v) {
  const auto vide = [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c == ' ' || Controle(c);
  };
  std::size_t b = 0, e = v.size();
  while (b < e && vide(v[b])) ++b;
  while (e > b && vide(v[e - 1])) --e;
  const std::array<std::string, 256>& t = TableIso();
  for (std::size_t i = b; i < e; ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += c == '\t' ? std::string_view(" ") : std::string_view(t[c]);
    }
  }
}

void AjouteDate(std::string& out, std::int32_t jour) {
  if (jour <= 0) return;
  using namespace std::chrono;
  static constexpr sys_days kOrigine = sys_days(year(1899) / December / 30);
  const year_month_day ymd(kOrigine + days(jour));
  const int a = static_cast<int>(ymd.year());
  const unsigned m = static_cast<unsigned>(ymd.month()), j = static_cast<unsigned>(ymd.day());
  const char t[8] = {static_cast<char>('0' + a / 1000 % 10), static_cast<char>('0' + a / 100 % 10),
                     static_cast<char>('0' + a / 10 % 10),   static_cast<char>('0' + a % 10),
                     static_cast<char>('0' + m / 10),        static_cast<char>('0' + m % 10),
                     static_cast<char>('0' + j / 10),        static_cast<char>('0' + j % 10)};
  out.append(t, 8);
}

void AjouteMontant(std::string& out, std::int64_t centimes) {
  std::uint64_t v = centimes < 0 ? 0 - static_cast<std::uint64_t>(centimes)
                                 : static_cast<std::uint64_t>(centimes);
  char t[24];
  int n = sizeof t;
  t[--n] = static_cast<char>('0' + v % 10);
  v /= 10;
  t[--n] = static_cast<char>('0' + v % 10);
  v /= 10;
  t[--n] = ',';
  do {
    t[--n] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out.append(t + n, sizeof t - static_cast<std::size_t>(n));
}

}  // namespace

std::string Iso885915(std::string_view cp1252) {
  const std::array<std::string, 256>& t = TableIso();
  std::string out;
  out.reserve(cp1252.size());
  for (char ch : cp1252) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 && c >= 0x20 && c != 0x7F) {
      out += ch;
    } else {
      out += t[c];
    }
  }
  return out;
}

std::string ChampFec(std::string_view v) {
  std::size_t b = 0, e = v.size();
  const auto vide = [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c == ' ' || Controle(c);
  };
  while (b < e && vide(v[b])) ++b;
  while (e > b && vide(v[e - 1])) --e;
  std::string out(v.substr(b, e - b));
  for (char& ch : out) {
    if (Controle(static_cast<unsigned char>(ch))) ch = ' ';
  }
  return out;
}

std::string DateFec(std::int32_t jour) {
  std::string t;
  AjouteDate(t, jour);
  return t;
}

std::string MontantFec(std::int64_t centimes) {
  std::string t;
  AjouteMontant(t, centimes);
  return t;
}

std::string TotalFec(std::int64_t centimes) {
  const bool negatif = centimes < 0;
  const std::uint64_t v =
      negatif ? 0 - static_cast<std::uint64_t>(centimes) : static_cast<std::uint64_t>(centimes);
  std::string entier = std::to_string(v / 100);
  for (int at = static_cast<int>(entier.size()) - 3; at > 0; at -= 3) {
    entier.insert(static_cast<std::size_t>(at), " ");
  }
  const int c = static_cast<int>(v % 100);
  std::string t = negatif ? "-" : "";
  t += entier;
  t += '.';
  t += static_cast<char>('0' + c / 10);
  t += static_cast<char>('0' + c % 10);
  return t;
}

void AjouteLigneFec(std::string& out, const LigneFec& l) {
  AjouteChamp(out, l.JournalCode);
  out += '\t';
  AjouteChamp(out, l.JournalLib);
  out += '\t';
  AjouteChamp(out, l.EcritureNum);
  out += '\t';
  AjouteDate(out, l.EcritureDate);
  out += '\t';
  AjouteChamp(out, l.CompteNum);
  out += '\t';
  AjouteChamp(out, l.CompteLib);
  out += "\t\t\t";  // CompAuxNum, CompAuxLib: empty
  AjouteChamp(out, l.PieceRef);
  out += '\t';
  AjouteDate(out, l.PieceDate);
  out += '\t';
  AjouteChamp(out, l.EcritureLib);
  out += '\t';
  AjouteMontant(out, l.Debit);
  out += '\t';
  AjouteMontant(out, l.Credit);
  out += '\t';
  if (l.DateLet != 0) AjouteChamp(out, l.EcritureLet);
  out += '\t';
  AjouteDate(out, l.DateLet);
  out += '\t';
  AjouteDate(out, l.ValidDate);
  out += "\t\t";  // Montantdevise and Idevise, the last column: empty
}

std::string ColonnesVidesFec(const LigneFec& l) {
  std::string t;
  const auto vide = [&](const char* nom, bool estVide) {
    if (!estVide) return;
    if (!t.empty()) t += ", ";
    t += nom;
  };
  // What the file writes for each: the text cleaned at its ends, the date, the amount.
  vide("JournalCode", ChampFec(l.JournalCode).empty());
  vide("JournalLib", ChampFec(l.JournalLib).empty());
  vide("EcritureNum", ChampFec(l.EcritureNum).empty());
  vide("EcritureDate", DateFec(l.EcritureDate).empty());
  vide("CompteNum", ChampFec(l.CompteNum).empty());
  vide("CompteLib", ChampFec(l.CompteLib).empty());
  vide("PieceRef", ChampFec(l.PieceRef).empty());
  vide("PieceDate", DateFec(l.PieceDate).empty());
  vide("EcritureLib", ChampFec(l.EcritureLib).empty());
  vide("ValidDate", DateFec(l.ValidDate).empty());
  return t;
}

std::string TexteLigneFec(const LigneFec& l) {
  std::string t;
  AjouteLigneFec(t, l);
  return t;
}

}  // namespace ky
