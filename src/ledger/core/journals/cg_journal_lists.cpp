// The lists of journals and of a journal's columns, and their choice lists.
#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/journals/cg_journals_internal.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

namespace cgjournals {

// PreList shortens the local copy until nothing remains, so an empty list gives an empty vector.
// Each element must be a decimal integer, since std::stoi throws on other text.
std::vector<std::int32_t> Numeros(const std::string& liste) {
  BracketListService listes;
  std::string l = liste;
  std::vector<std::int32_t> out;
  while (listes.NbListe(l) > 0) out.push_back(std::stoi(listes.PreList(l)));
  return out;
}

// Rows count from 1, and zero or less means no choice. The code is expected as the first element
// of its row, so the functions that build rows must keep it there.
std::string Choisi(const std::string& lignes, std::int32_t n) {
  if (n <= 0) return {};
  BracketListService listes;
  std::string ligne = listes.ProList(lignes, n);
  if (listes.NbListe(ligne) == 0) return {};
  return listes.PreList(ligne);
}

}  // namespace cgjournals

using namespace cgjournals;

// Searches by the start of the key: the journal code is brought to its fixed width so that the
// keys found belong to that journal alone.
std::string ListeColJa(CgData& d, const std::string& code) {
  std::string l;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Jac), KyNbCh::FCG(code, CgLargeur::CODJAC), l, false);
  return l;
}

std::string ListeJa(CgData& d) {
  std::string numeros;
  // The empty key start takes in the whole journal index, in key order.
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ja), "", numeros, false);
  BracketListService listes;
  RecordFileService rf;
  std::string out = "[]";
  for (std::int32_t e : Numeros(numeros)) {
    // Each read replaces the journal held in the shared buffers, so a caller must not count on its
    // own journal record still being there afterwards.
    rf.LireEnr(d.NF(CgFile::Ja), e);
    listes.AdjQList(out, KyNbCh::FRD(d.buf.CODJA));
  }
  return out;
}

LignesChoix LignesChoixJa(CgData& d) {
  std::string numeros;
  KyBa ba;
  ba.ListeHomonymeCle(d.NBa(CgIndex::Ja), "", numeros, false);
  BracketListService listes;
  RecordFileService rf;
  LignesChoix out;
  out.lignes = "[]";
  for (std::int32_t e : Numeros(numeros)) {
    rf.LireEnr(d.NF(CgFile::Ja), e);
    // The last movement of the journal in the movement-number index carries its highest order.
    std::string cle = FitLeft(d.buf.CODJA, CgLargeur::CODJA);
    bool existe = false, inferieur = false;
    // Looks for the last key beginning with the journal code. When there is one, its order number
    // is taken from the movement fields of the shared buffers; otherwise the default text stays.
    ba.RGenDCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), existe, inferieur);
    std::string dernier = "Aucune Ecriture";
    if (existe) {
      std::int32_t ordre = 0;
      KyNbCh::CAN(d.buf.ORDM, ordre);
      KyNbCh::ChaiNum(ordre, 0, dernier);
    }
    // The three elements follow the order of the header below; Choisi relies on the code coming
    // first.
    listes.AdjQList(out.lignes, listes.Crelist({d.buf.CODJA, d.buf.NOMJA, dernier + "  "}));
  }
  out.entete = "[[G,6,Code],[G,40,Nom du Journal],[D,16,Dernier No Ordre]]";
  return out;
}

// Returns the code exactly as the row holds it, taken from the record with its padding.
std::string ChoixJa(CgData& d) {
  const LignesChoix l = LignesChoixJa(d);
  const std::int32_t n = CgEcran().ChoixList("CHOIX DU JOURNAL AUXILIAIRE", l.entete, l.lignes);
  return Choisi(l.lignes, n);
}

LignesChoix LignesChoixColJa(CgData& d, const std::string& code) {
  BracketListService listes;
  RecordFileService rf;
  KyBa ba;
  LignesChoix out;
  out.lignes = "[]";
  for (std::int32_t e : Numeros(ListeColJa(d, code))) {
    rf.LireEnr(d.NF(CgFile::Jac), e);
    // A reference to the shared buffers, not a copy: after the account lookup below, the same `b`
    // gives the account's number and title.
    const CgBuffers& b = d.buf;
    std::string compte = "Libre";
    std::string intitule = b.NOMCOLIB;
    // A column marked "O" is free: it shows "Libre" and its own title, and no account is looked
    // up. Other columns take both from the chart of accounts.
    if (b.COLIB != "O") {
      bool trouve = false;
      // The column's account is brought to the width of the chart's key before the search.
      ba.LectCle(d.NBa(CgIndex::Pc), FitLeft(b.NCJAC, CgLargeur::NCPC), d.NF(CgFile::Pc), trouve);
      if (trouve) {
        compte = b.NCPC;
        intitule = b.NOMPC;
      } else {
        // The column is listed with its own account; the account read before says nothing of it.
        SystemFileService().Anomalie("Compte " + TrimEnd(b.NCJAC) + " Inconnu", "CONSJAC", false);
        compte = FitLeft(b.NCJAC, CgLargeur::NCJAC);
        intitule = FitLeft("Inconnu", CgLargeur::NOMPC);
      }
    }
    // The five elements match the five header columns, with the column number first for Choisi.
    // Anything but "O" in the centralisation flag shows as "NON".
    listes.AdjQList(out.lignes, listes.Crelist({b.NOCOL, compte, intitule,
                                                b.COLCENT == "O" ? "OUI" : "NON", b.SCOL}));
  }
  out.entete = "[[G,2,Col],[G,10,No Compte],[G,40,Intitulé],[C,3,Cent],[C,1,Sens]]"_cp;
  return out;
}

// The rows are built once and serve both the display and the final pick, so the row number
// returned refers to the same list.
std::string ChoixColJa(CgData& d, const std::string& code, const std::string& nom) {
  const LignesChoix l = LignesChoixColJa(d, code);
  const std::string titre = "Choix Colonne du Journal : " + TrimEnd(code) + " " + TrimEnd(nom);
  const std::int32_t n = CgEcran().ChoixList(titre, l.entete, l.lignes);
  return Choisi(l.lignes, n);
}

}  // namespace ky
