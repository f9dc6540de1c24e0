// The letters' process-wide state (context, template line table) and the template files: their
// names and their loading through the record-file service's text files.
#include "ledger/core/CgData.h"
#include "ledger/letters/template/modele.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// A code as part of a file name: trailing filler removed, separators and control characters
// made harmless.
std::string PartieNom(const std::string& code) {
  std::string s(KyNbCh::FRD(std::string_view(code)));
  for (char& c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\') c = '_';
  }
  return s;
}

}  // namespace

ContexteCourrier& Courrier() {
  static ContexteCourrier c;
  return c;
}

TableModele& LignesModele() {
  static TableModele t;
  return t;
}

std::int16_t& NbLignesModele() {
  static std::int16_t n = 0;
  return n;
}

void RecreeLignesModele() {
  for (std::string& l : LignesModele()) l.clear();
}

std::string NomFicModele(const CgData& d) {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + PartieNom(d.buf.CODCOUR) + PartieNom(d.buf.ORDCOUR) + ".Dal";
}

bool LectModele(const std::string& Fichier) {
  RecordFileService rf;
  TableModele& t = LignesModele();
  std::int16_t& n = NbLignesModele();
  n = 0;
  const std::int16_t c = rf.OuvSeqI(Fichier);
  bool entier = true;
  while (c != 0 && !rf.FinFichSeq(c)) {
    std::string ligne;
    rf.LireFichSeq(c, ligne);
    if (n == kLignesModeleMax) {
      entier = false;
      break;
    }
    t[++n] = std::move(ligne);
  }
  if (c != 0) rf.CloDonnee(c);
  return entier;
}

}  // namespace ky
