// Amounts by sense, bounds of account numbers, euro conversion and the label lines of a
// movement. Rounding happens only through KyNbCh::FA, at the places named in cg_amounts.h.
#include "ledger/core/util/cg_amounts.h"

#include <cmath>
#include <cstdint>

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

constexpr int kNumeroCompte = 10;  // width of an account number (NCPC)
constexpr int kLigneLibelle = 40;  // width of a label line (TEXTELIB)

}  // namespace

double SommeSens(double A, const std::string& S, double M) {
  return S == "D" ? KyNbCh::FA(A + M, 2) : KyNbCh::FA(A - M, 2);
}

double MtSigne(double M, const std::string& S) { return S == "D" ? M : KyNbCh::FA(-M, 2); }

std::string SensMt(double M, bool ZeroVide) {
  if (M > 0) return "D";
  if (M < 0) return "C";
  return ZeroVide ? "" : "Z";
}

std::string SensInverse(const std::string& S) { return S == "D" ? "C" : "D"; }

std::string LibSens(const std::string& S) {
  if (S == "D") return "Débit"_cp;
  if (S == "C") return "Crédit"_cp;
  return "";
}

std::string FormMtSens(double M) {
  std::string x = KyNbCh::FormatNum(std::fabs(M), 2, 16, true);
  x.erase(0, x.find_first_not_of(' ') == std::string::npos ? x.size() : x.find_first_not_of(' '));
  const std::string s = SensMt(M, false);
  return s == "Z" ? x : s + " " + x;
}

bool AppartBornes(const std::string& V, const std::string& B1, const std::string& B2) {
  const std::string v = KyNbCh::FCG(V, kNumeroCompte, false);
  if (KyNbCh::SupChn(B1, B2)) {
    SystemFileService().Anomalie("Bornes [" + B1 + "," + B2 + "] Incorrectes", "APPARTBORNES",
                                 false);
  }
  // Each bound is a root: it is compared with as many characters of the account as it has.
  const std::string_view head1 = std::string_view(v).substr(0, B1.size());
  const std::string_view head2 = std::string_view(v).substr(0, B2.size());
  return KyNbCh::SupEgalChn(head1, B1) && KyNbCh::InfEgalChn(head2, B2);
}

void DansListeBornes(std::string& L, const std::string& V, bool& R) {
  BracketListService listes;
  R = false;
  if (listes.NbListe(L) == 0) {
    R = true;
    return;
  }
  while (!R && listes.NbListe(L) > 0) {
    std::string paire, b1, b2;
    listes.PremList(L, paire);
    listes.PremList(paire, b1);
    listes.PremList(paire, b2);
    R = AppartBornes(V, b1, b2);
  }
}

double EuroEnFranc(double M) {
  // An amount of whole cents at the legal rate 6.55957 is converted exactly, in integers: the
  // binary product would miss the cent on an exact half (11 500.00 EUR = 75 435.055 F gives
  // 75 435.06, where the double gives 75 435.05).
  const double cents = std::fabs(M) * 100;
  const double entier = std::nearbyint(cents);
  if (KyDec().Euro() == 6.55957 && cents < 1e15 && std::fabs(cents - entier) < 1e-4) {
    // c x 655957 / 100000 rounded half up, split so that no product leaves 64 bits.
    const auto c = static_cast<std::int64_t>(entier);
    const std::int64_t q = c / 100000, r = c % 100000;
    const double f = static_cast<double>(q * 655957 + (r * 655957 + 50000) / 100000) / 100;
    return M < 0 ? -f : f;
  }
  const double f = KyNbCh::FA(std::fabs(M) * KyDec().Euro(), 2);
  return M < 0 ? -f : f;
}

bool EcartEuro(double E, double F) { return !KyNbCh::Zero(EuroEnFranc(E) - F, 2); }

std::string LibellesMvt(CgData& d, std::string& Extra, std::string Labels, std::int32_t& W,
                        const std::string& Suffix) {
  BracketListService listes;
  std::string r = Labels;
  if (r.empty()) {
    // The label lines chained under the movement, in chain order.
    r = "[]";
    ChainService chaines;
    const std::int16_t nf = d.NF(CgFile::Libecr);
    for (std::int32_t e = chaines.PremChaine(nf); e != 0; e = chaines.SuivChaine(nf, e)) {
      d.Lire(CgFile::Libecr, e);
      listes.AdjQList(r, KyNbCh::FRD(d.buf.TEXTELIB));
    }
  }
  if (d.buf.DEVM == "E" && KyNbCh::FRD(d.buf.MONNAIECG) != "E") {
    listes.AdjQList(r, "Mouvt en € "_cp +
                           KyNbCh::FormatNum(KyNbCh::CVD(d.buf.MTDEVM), 2, 12, true) + " " +
                           d.buf.SENSM);
  }
  if (W == 0) W = kLigneLibelle;

  std::string x;
  listes.ElemListe(r, 1, x);
  while (listes.NbListe(Extra) > 0) {
    std::string item;
    listes.ExtraitList(Extra, item);
    const std::string_view t = KyNbCh::FRD(item);
    const std::size_t b = t.find_first_not_of(' ');
    if (b != std::string_view::npos) x.append(1, ' ').append(t.substr(b));
  }
  if (!Suffix.empty()) x += " " + Suffix;
  if (listes.NbListe(r) > 0) {
    listes.RempList(r, 1, x);
  } else if (!KyNbCh::FRD(x).empty()) {
    // A movement without labels: what was to follow the first line becomes that line.
    listes.AdjQList(r, x.substr(x.find_first_not_of(' ')));
  }

  std::string resultat = "[]";
  while (listes.NbListe(r) > 0) {
    std::string morceaux = listes.DecoupeList(listes.PreList(r), W, W);
    while (listes.NbListe(morceaux) > 0) listes.AdjQList(resultat, listes.PreList(morceaux));
  }
  return resultat;
}

}  // namespace ky
