// Ranges of accounts: rules, selection and the bounded deletion (see cg_ranges.h).
#include "ledger/core/chart/cg_ranges.h"

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/read_run.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// An account met while selecting is left out (order: the row's mode).
bool Ecarte(const CgBuffers& b, const std::string& ordre, const OptionsBornes& o) {
  // Mode "C" is filtered by the options alone. Mode "T" together with sansTitre keeps no account
  // flagged "O" or "N": the next test drops one flag, the last test the other.
  if (ordre == "A" && b.CPTIT == "O") return true;
  if (ordre == "T" && b.CPTIT == "N") return true;
  if (o.mvt && b.MVTPC == "N") return true;
  return o.sansTitre && b.CPTIT == "O";
}

// The list of one range's codes, built element after element as AdjQList builds it, without
// the list being read again at each element (a range may take thousands of accounts).
class ListeCodes {
 public:
  // An empty first element leaves n_ at 0, so the next one still goes in without a comma before
  // it.
  void Ajoute(std::string_view x) {
    const std::string piece = ListElementText(x);
    if (n_ == 0 && piece.empty()) return;  // one empty element is the empty list
    if (n_ != 0) texte_ += ',';
    texte_ += piece;
    ++n_;
  }
  std::string Liste() const { return "[" + texte_ + "]"; }

 private:
  std::string texte_;
  std::size_t n_ = 0;
};

}  // namespace

OptionsBornes LitOptionsBornes(std::string& Options) {
  OptionsBornes o;
  BracketListService bl;
  // The loop counts on PremList taking the word it returns off Options; otherwise NbListe would
  // never come down to 0.
  while (bl.NbListe(Options) > 0) {
    std::string mot;
    bl.PremList(Options, mot);
    if (mot == "MVT") {
      o.mvt = true;
    } else if (mot == "¬TITRE"_cp) {
      o.sansTitre = true;
    } else {
      SystemFileService().Anomalie("Option «"_cp + mot + "» Inconnue"_cp, "BORNEC", false);
    }
  }
  Options = "[]";
  return o;
}

std::int32_t ConflitBornage(const std::vector<LigneBornage>& lignes, std::size_t i) {
  // i counts from 1 and must lie between 1 and lignes.size(): 0 would index before the first row.
  const std::string& rd = lignes[i - 1].rd;
  const std::string& rf = lignes[i - 1].rf;
  for (std::size_t j = 1; j < i; ++j) {
    const std::string& rdj = lignes[j - 1].rd;
    const std::string& rfj = lignes[j - 1].rf;
    const bool apres = KyNbCh::SupEgalChn(rf, rdj);
    // Overlap takes both tests: row i ends at or after j's start, and starts at or before j's end.
    bool conflit = apres && KyNbCh::InfEgalChn(rd, rfj);
    if (!conflit && apres) {
      // Row i lies wholly above row j here, yet can still nest by root: with j 40-41 and i 411-42,
      // "411" sorts after "41" but begins with it, so the rows conflict.
      conflit = KyNbCh::Racine(rfj, rf) || KyNbCh::Racine(rfj, rd) || KyNbCh::Racine(rdj, rf) ||
                KyNbCh::Racine(rdj, rd);
    } else if (!conflit) {
      // Row i ends before j's start, so the same four pairs are tried with the arguments the other
      // way round.
      conflit = KyNbCh::Racine(rf, rfj) || KyNbCh::Racine(rf, rdj) || KyNbCh::Racine(rd, rfj) ||
                KyNbCh::Racine(rd, rdj);
    }
    if (conflit) return static_cast<std::int32_t>(j);
  }
  return 0;
}

void TrieBornages(std::vector<LigneBornage>& lignes) {
  std::size_t n = lignes.size();
  // Each pass stops at the last exchange of the one before, beyond which the rows are in order; a
  // pass without exchange sets n to 0 and ends the sort. Roots 4, 6, 1 become 4, 1, 6 with dernier
  // 2, then 1, 4, 6 with dernier 1.
  while (n > 1) {
    std::size_t dernier = 0;
    for (std::size_t k = 1; k < n; ++k) {
      // Strictly greater, so rows with equal start roots keep their order.
      if (KyNbCh::SupChn(lignes[k - 1].rd, lignes[k].rd)) {
        std::swap(lignes[k - 1], lignes[k]);
        dernier = k;
      }
    }
    n = dernier;
  }
}

std::string DescriptionMode(const std::string& mode) {
  if (mode == "C") return "Ordre Numéros de Comptes"_cp;
  if (mode == "A") return "Ordre des Noms de Compte";
  // Padded to the 24 characters of the other two texts.
  if (mode == "T") return "Titres Seulement        ";
  return {};
}

std::string SelectionBornes(CgData& d, const std::vector<LigneBornage>& lignes,
                            const OptionsBornes& options) {
  // The indexes walked below are read from the disk once.
  ReadRun run;
  BracketListService bl;
  RecordFileService rf;
  KyBa ba;
  const std::int16_t nf = d.NF(CgFile::Pc);
  // codes[k] belongs to lignes[k], which lets the single walk of the name index fill several rows
  // at once.
  std::vector<ListeCodes> codes(lignes.size());

  bool alpha = false;
  for (const LigneBornage& l : lignes) alpha = alpha || l.mode == "A";
  if (alpha) {
    bool trouve = false;
    std::string cle;
    ba.PremCle(d.NBa(CgIndex::Pca), nf, trouve, cle);
    while (trouve) {
      if (!Ecarte(d.buf, "A", options)) {
        for (std::size_t k = 0; k < lignes.size(); ++k) {
          if (lignes[k].mode == "A" && AppartBornes(d.buf.NCPC, lignes[k].rd, lignes[k].rf)) {
            codes[k].Ajoute(KyNbCh::FRedNb(rf.LocFich(nf)));
          }
        }
      }
      ba.SuivCle(d.NBa(CgIndex::Pca), nf, trouve, cle);
    }
  }

  for (std::size_t k = 0; k < lignes.size(); ++k) {
    const LigneBornage& l = lignes[k];
    if (l.mode != "C" && l.mode != "T") continue;
    const std::int16_t nba = d.NBa(l.mode == "C" ? CgIndex::Pc : CgIndex::Pct);
    std::string cle = (l.mode == "C" ? "" : "O") + l.rd;
    if (!options.mvt && !options.sansTitre) {
      // Nothing to test but the number, which the key holds (after the title mark in the
      // titles' tree): the keys alone, without reading the accounts.
      // The title mark and the number in a key of the titles' tree.
      static const layout::Place titre = CgDesc(CgIndex::Pct).KeyPlace(CgPlace::CPTIT),
                                 numero = CgDesc(CgIndex::Pct).KeyPlace(CgPlace::NCPC);
      std::int32_t e = 0;
      std::int16_t st = 0;
      ba.RGen(nba, cle, e, st);
      while (st == 0 || st == 1) {
        if (l.mode == "T" && (cle.empty() || cle[titre.at()] != 'O')) break;
        // Keys come in ascending order from the start root, so the first number out of bounds ends
        // the row. For titles the mark is cut off before the comparison, as rd and rf hold numbers
        // only.
        if (!AppartBornes(l.mode == "C" ? cle : cle.substr(numero.at()), l.rd, l.rf)) break;
        codes[k].Ajoute(KyNbCh::FRedNb(e));
        ba.Suiv(nba, cle, e, st);
      }
      continue;
    }
    bool trouve = false, suivante = false;
    ba.RGenCle(nba, cle, nf, trouve, suivante);
    bool encore = trouve || suivante;
    while (encore && AppartBornes(d.buf.NCPC, l.rd, l.rf)) {
      if (!Ecarte(d.buf, l.mode, options)) {
        codes[k].Ajoute(KyNbCh::FRedNb(rf.LocFich(nf)));
      }
      ba.SuivCle(nba, nf, encore, cle);
    }
  }

  std::string resultat = "[]";
  for (std::size_t k = 0; k < lignes.size(); ++k) {
    std::string element = "[]";
    bl.AdjQList(element, lignes[k].rd);
    bl.AdjQList(element, lignes[k].rf);
    bl.AdjQList(element, lignes[k].mode);
    bl.AdjQList(element, codes[k].Liste());
    bl.AdjQList(resultat, element);
  }
  return resultat;
}

std::vector<std::string> SupprimeNonMouvementes(
    CgData& d, std::string ListeBornages, const std::function<void(const std::string&)>& Affiche) {
  std::vector<std::string> lignes;
  UpdateNotices notices;
  ParcourtSelection(d, std::move(ListeBornages), [&](std::int32_t e) {
    // Both flags are tested on the record as it is read now, whatever options the selection was
    // made with.
    if (d.buf.CPTIT != "N" || d.buf.MVTPC != "N") return;
    // The line is made before SupPc, while the buffers still hold this account.
    lignes.push_back("Compte Supprimé "_cp + d.buf.NCPC + " " + d.buf.NOMPC);
    if (Affiche) Affiche(lignes.back());
    SupPc(d, e, false);
  });
  return lignes;
}

}  // namespace ky
