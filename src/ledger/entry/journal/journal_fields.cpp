// The table of the field steps of a movement, and what the steps share. Each step lives in a
// file of its own: account, date, nature and due date, labels and pieces, sense and amount.
#include "ledger/entry/journal/journal_fields.h"

#include "ledger/core/CgData.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields_internal.h"
#include "platform/base/text_fit.h"
#include "treebase/KyBa.h"

namespace ky {
namespace champs {

bool LitCompte(CgData& d, const std::string& compte) {
  const std::string n = TrimEnd(compte);
  if (n.empty() || n.size() > CgLargeur::NCPC) return false;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(n, CgLargeur::NCPC), d.NF(CgFile::Pc), trouve);
  return trouve;
}

bool LitJournal(SaisieMvt& m) {
  bool trouve = false;
  KyBa().LectCle(m.d.NBa(CgIndex::Ja), m.j.CODJA, m.d.NF(CgFile::Ja), trouve);
  return trouve;
}

bool LitColonne(SaisieMvt& m) {
  bool trouve = false;
  KyBa().LectCle(m.d.NBa(CgIndex::Jac), m.j.CODJA + Etat().NOCOLM, m.d.NF(CgFile::Jac), trouve);
  return trouve;
}

void LitNature(SaisieMvt& m) {
  const std::string nature = TrimEnd(VarMvt().CODNATM);
  if (nature.empty()) {
    m.d.buf.SENSDOCG = "L";
    return;
  }
  bool trouve = false;
  KyBa().LectCle(m.d.NBa(CgIndex::DOCG), FitLeft(nature, CgLargeur::CODOCG), m.d.NF(CgFile::DOCG),
                 trouve);
}

Etape Passe(SaisieMvt& m, Etape haut, Etape suite) {
  if (m.tr == m.kd.FH()) return haut;
  if (m.tr == m.kd.PH()) return Etape::Colonne;
  return suite;
}

}  // namespace champs

ChampsMvt ChampsDeBase() {
  ChampsMvt c;
  c.Compte = ChampCompte;
  c.Date = ChampDate;
  c.Nature = ChampNature;
  c.Echeance = ChampEcheance;
  c.Libelles = ChampLibelles;
  c.Piece1 = [](SaisieMvt& m) { return ChampPiece(m, 1); };
  c.Piece2 = [](SaisieMvt& m) { return ChampPiece(m, 2); };
  c.Sens = ChampSens;
  c.Montant = ChampMontant;
  return c;
}

}  // namespace ky
