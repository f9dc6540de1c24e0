// Records of company 01 written directly through the data layer: accounts, and what holds
// account numbers elsewhere (movements, a journal column's fixed account, monthly totals, a
// comment, an address); snapshots of the company's folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/records/FlushJournal.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {

inline std::string Fit10(const std::string& v) { return KyNbCh::FCG(v, 10); }

inline void Compte(CgData& d, const std::string& n, const std::string& nom,
                   const std::string& titre = "N", const std::string& contrepartie = "",
                   const std::string& mouvemente = "O") {
  d.Blank(CgFile::Pc);
  d.buf.NCPC = Fit10(n);
  d.buf.NOMPC = KyNbCh::FCG(nom, 40);
  d.buf.CPTIT = titre;
  d.buf.MVTPC = mouvemente;
  d.buf.NCONT = Fit10(contrepartie);
  d.Cree(CgFile::Pc);
}

inline void Mouvement(CgData& d, int ordre, const std::string& compte) {
  d.Blank(CgFile::Ecrit);
  d.buf.JALM = "O";
  d.buf.CPTM = "O";
  d.buf.CODJAM = "VTE   ";
  d.buf.CAIM = std::string("\0\1", 2);
  d.buf.NCM = Fit10(compte);
  d.buf.DATM = std::string("\0\xAF\x10", 3);
  d.buf.ORDM = std::string("\0\0", 2) + static_cast<char>(ordre);
  d.buf.NOMVTM = std::string("\0\1", 2);
  d.buf.SENSM = "D";
  d.buf.MTM = KyNbCh::MKD(10.0 * ordre);
  d.Cree(CgFile::Ecrit);
}

inline void Colonne(CgData& d, const std::string& journal, const std::string& col,
                    const std::string& compte) {
  d.Blank(CgFile::Jac);
  d.buf.CODJAC = KyNbCh::FCG(journal, 6);
  d.buf.NOCOL = col;
  d.buf.COLIB = "N";
  d.buf.NCJAC = Fit10(compte);
  d.Cree(CgFile::Jac);
}

inline void TotalMois(CgData& d, const std::string& compte, const std::string& mois) {
  d.Blank(CgFile::Pcm);
  d.buf.NCPCM = Fit10(compte);
  d.buf.CAIPCM = "  ";
  d.buf.ANNEEPCM = "2024";
  d.buf.MOISPCM = mois;
  d.buf.DEBITPCM = KyNbCh::MKD(100);
  d.buf.CREDITPCM = KyNbCh::MKD(0);
  d.Cree(CgFile::Pcm);
}

inline void Commentaire(CgData& d, const std::string& compte, const std::string& texte) {
  d.Blank(CgFile::Compc);
  d.buf.NCCOMPC = Fit10(compte);
  d.buf.TEXTECOMPC = texte;
  d.Cree(CgFile::Compc);
}

inline void Adresse(CgData& d, const std::string& compte, const std::string& code) {
  d.Blank(CgFile::Adrpc);
  d.buf.NCADR = Fit10(compte);
  d.buf.CODADR = KyNbCh::FCG(code, 5);
  d.buf.CRSOC = "SOCIETE";
  d.Cree(CgFile::Adrpc);
}

// Every file of a folder, by name.
using Instantane = std::map<std::string, std::string>;

inline Instantane Photo(const std::filesystem::path& dossier) {
  Instantane r;
  for (const auto& e : std::filesystem::directory_iterator(dossier)) {
    // The journal of the update's flushes, left by a stop, is the record service's own: the
    // next declaration of the files finishes it.
    if (e.path().filename() == kJournalMaj) continue;
    std::ifstream in(e.path(), std::ios::binary);
    r[e.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return r;
}

// Writes the files back into the same files (channels open on them stay valid).
inline void Remet(const std::filesystem::path& dossier, const Instantane& photo) {
  for (const auto& [nom, octets] : photo) {
    std::ofstream(dossier / nom, std::ios::binary | std::ios::trunc) << octets;
  }
}

}  // namespace ky::testing
