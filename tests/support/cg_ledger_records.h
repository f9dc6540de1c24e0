// Ledger records made directly through the data layer, for tests and benchmarks that need a chart
// and journals without going through their screens: an account, a journal, a column, and the
// journal and column made current as the journal entry makes them.
#pragma once

#include <string>

#include "ledger/core/CgData.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky::testing {

// `s` cut or padded with blanks to `n` characters, as a record field holds it.
inline std::string Fit(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

// An account never moved, named "Compte <number>", with its totals at zero.
inline void NouveauCompte(CgData& d, const std::string& number, bool title,
                          bool lettrable = false) {
  CgBuffers& b = d.buf;
  d.Blank(CgFile::Pc);
  b.NCPC = Fit(number, 10);
  b.NOMPC = Fit("Compte " + number, 40);
  b.CPTIT = title ? "O" : "N";
  if (lettrable) b.CPTLET = "O";
  b.LETFAITPC = b.MVTPC = "N";
  b.TOTDPC = b.TOTCPC = b.SOLDEPC = b.MTALERTE = b.SOLDEAN1 = KyNbCh::MKD(0);
  d.Cree(CgFile::Pc);
}

// A journal named "Journal <code>", without columns.
inline void NouveauJournal(CgData& d, const std::string& code) {
  d.Blank(CgFile::Ja);
  d.buf.CODJA = Fit(code, 6);
  d.buf.NOMJA = Fit("Journal " + code, 40);
  d.Cree(CgFile::Ja);
}

// A free column of `journal`, centralised or not.
inline void NouvelleColonne(CgData& d, const std::string& journal, const std::string& col,
                            bool centralised) {
  d.Blank(CgFile::Jac);
  d.buf.CODJAC = Fit(journal, 6);
  d.buf.NOCOL = col;
  d.buf.COLIB = "O";
  d.buf.COLCENT = centralised ? "O" : "N";
  d.Cree(CgFile::Jac);
}

// Reads journal j and its column into the buffers; false when either is missing.
inline bool ChoisitColonne(CgData& d, const std::string& j, const std::string& col) {
  KyBa ba;
  bool journal = false, colonne = false;
  ba.LectCle(d.NBa(CgIndex::Ja), Fit(j, 6), d.NF(CgFile::Ja), journal);
  ba.LectCle(d.NBa(CgIndex::Jac), Fit(j, 6) + col, d.NF(CgFile::Jac), colonne);
  return journal && colonne;
}

}  // namespace ky::testing
