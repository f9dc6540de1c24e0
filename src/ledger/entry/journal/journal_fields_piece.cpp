// The search of an account by piece number, for the account field of the entry: the movements
// already posted that carry the piece number (either of their two) are listed with their
// accounts, and the account of the line chosen is returned.
#include <algorithm>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/journal/journal_fields.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {

std::string LignesRechCptPiece(CgData& d, const std::string& piece, std::int32_t& nb) {
  BracketListService bl;
  const std::string p(KyNbCh::FRD(piece));
  nb = 0;
  if (p.empty() || p.size() > kLongPiece) return "[]";
  // Only the movements of the journals ("O"): centralisation lines carry "N".
  std::string enr;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecritp), "O" + KyNbCh::FCG(p, kLongPiece), enr, false);
  nb = bl.NbListe(enr);
  if (nb == 0 || nb > kMaxMvtPiece) return "[]";
  std::string lignes = "[]";
  KyBa ba;
  while (bl.NbListe(enr) > 0) {
    const std::int32_t e = std::atoi(bl.PreList(enr).c_str());
    d.Lire(CgFile::Ecrit, e);
    const CgBuffers mvt = d.buf;
    std::string ordre, numero;
    DecodeOrdMvt(mvt.ORDM, mvt.NOMVTM, ordre, numero);
    std::int32_t pc = 0;
    std::int16_t st = 0;
    ba.Lect(d.NBa(CgIndex::Pc), mvt.NCM, pc, st);
    // A movement whose account has gone from the chart shows its own account, named unknown;
    // the account field refuses it if it is chosen.
    std::string nom = KyNbCh::FCG("Inconnu", kLongNomCompte);
    if (st == 0) {
      d.Lire(CgFile::Pc, pc);
      nom = d.buf.NOMPC;
    } else {
      SystemFileService().Anomalie("No de Compte " + mvt.NCM + " Inconnu ", "RECHECRP", false);
    }
    // 12 positions; a larger amount keeps all its digits on a wider cell.
    const std::string montant =
        FitRight(TrimStart(KyNbCh::FormatNum(KyNbCh::CVD(mvt.MTM), 2, 24, true)), 12);
    bl.AdjQList(lignes, bl.Crelist({mvt.CODJAM, ordre, mvt.NCM, nom, mvt.SENSM, montant}));
  }
  return lignes;
}

std::int32_t LargeurNomRechCptPiece(const std::string& lignes) {
  BracketListService bl;
  // The widest text of each column but the name, at least its title's.
  std::vector<std::int32_t> larg = {3, 5, 9, 4, 7};
  for (std::string reste = lignes; bl.NbListe(reste) > 0;) {
    const std::string ligne = bl.PreList(reste);
    for (std::int32_t c : {1, 2, 3, 5, 6}) {
      std::string x;
      bl.ElemListe(ligne, c, x);
      auto& w = larg[static_cast<std::size_t>(c < 4 ? c - 1 : c - 2)];
      w = std::max(w, static_cast<std::int32_t>(x.size()));
    }
  }
  return std::clamp(LargeurLibreListe(larg, bl.NbListe(lignes)), 12,
                    static_cast<std::int32_t>(kLongNomCompte));
}

void RechCptPiece(CgData& d, std::string& Piece, const std::string& /*Bornes*/) {
  BracketListService bl;
  const std::string p(KyNbCh::FRD(Piece));
  Piece.clear();
  std::int32_t nb = 0;
  const std::string lignes = LignesRechCptPiece(d, p, nb);
  if (nb > kMaxMvtPiece) {
    // Too many to list: the field goes on with its other readings, and the user knows why the
    // piece number found nothing.
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 4, "I",
                     "Plus de "_cp + std::to_string(kMaxMvtPiece) +
                         " Mouvements pour la Pièce "_cp + p + " : Recherche non Faite",
                     true);
    return;
  }
  if (bl.NbListe(lignes) == 0) return;
  const std::int32_t nom = LargeurNomRechCptPiece(lignes);
  const std::string entete = "[[G," + std::to_string(6) + ",Jal, , RF],[D,7,Ordre],[G," +
                             std::to_string(10) + ",No Compte],[G," + std::to_string(nom) +
                             ",Nom du Compte],[C,1,Sens],[D,12,Montant]]";
  std::string choix = "[]";
  for (std::string reste = lignes; bl.NbListe(reste) > 0;) {
    std::string ligne = bl.PreList(reste), x;
    bl.ElemListe(ligne, 4, x);
    bl.RempList(ligne, 4, FitLeft(x, static_cast<std::size_t>(nom)));
    bl.AdjQList(choix, ligne);
  }
  KySaisie ks;
  ks.MemEcrSais();
  const std::int32_t choisi = CgEcran().ChoixList(
      "CHOIX DU COMPTE PAR RECHERCHE No PIECE «"_cp + p + "»"_cp, entete, choix);
  ks.ResEcrSais();
  if (choisi < 1 || choisi > bl.NbListe(lignes)) return;
  std::string ligne;
  bl.ElemListe(lignes, choisi, ligne);
  bl.ElemListe(ligne, 3, Piece);
}

}  // namespace ky
