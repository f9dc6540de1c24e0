// Amounts by sense, bounds of account numbers, euro conversion and the label lines of a
// movement. Rounding happens only through KyNbCh::FA, at the places named in cg_amounts.h.
#include "ledger/core/util/cg_amounts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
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

bool MontantTient(double M, int largeur) {
  std::string t;
  KyNbCh::ChaiNum(M, 2, t);
  return static_cast<int>(t.size()) <= largeur && t.find_first_not_of("-0123456789.") == t.npos;
}

std::string MontantCadre(double M, int largeur, bool groupes) {
  // Too wide, or beyond what is written in plain digits ("1D+17"): as it is.
  if (!MontantTient(M, largeur)) {
    std::string t;
    KyNbCh::ChaiNum(M, 2, t);
    return t;
  }
  return KyNbCh::FormatNum(M, 2, largeur, groupes);
}

std::string FormMtSens(double M) {
  const std::string x = TrimStart(KyNbCh::FormatNum(std::fabs(M), 2, 16, true));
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

double Montant(const std::string& packed) {
  if (packed.size() < 8) return 0;
  return KyNbCh::CVD(packed);
}

std::string Packe(double montant) { return KyNbCh::MKD(KyNbCh::FA(montant, 2)); }
std::string PackeAjout(std::string_view packed, double v) {
  return KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(packed) + v, 2));
}

std::string MessageMontantTropGrand() { return "Montant Trop Grand (13 Chiffres au Plus)"; }

namespace {

// a / b rounded half towards plus infinity, b > 0.
std::int64_t DivArrondie(std::int64_t a, std::int64_t b) {
  const std::int64_t n = 2 * a + b;
  const std::int64_t d = 2 * b;
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

bool Chiffres(std::string_view t) {
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

LectureMontant LitCentimes(std::string_view texte, std::int64_t& centimes, FormeMontant forme) {
  std::string t;
  if (forme == FormeMontant::Saisie) {
    // Blanks go wherever they are (between groups of digits, around the sign); "," is a
    // decimal point.
    for (char c : texte) {
      if (c == ' ') continue;
      t += c == ',' ? '.' : c;
    }
  } else {
    t = Trim(texte);
  }
  bool negatif = false;
  if (!t.empty() && (t[0] == '-' || (t[0] == '+' && forme == FormeMontant::Saisie))) {
    negatif = t[0] == '-';
    t.erase(0, 1);
  }
  const std::size_t point = t.find('.');
  std::string entiers = t.substr(0, point);
  std::string decimales = point == std::string::npos ? "" : t.substr(point + 1);
  if (entiers.empty() && decimales.empty()) return LectureMontant::PasUnNombre;
  if (!Chiffres(entiers) || !Chiffres(decimales)) return LectureMontant::PasUnNombre;
  if (forme == FormeMontant::Fichier && decimales.size() > 2) return LectureMontant::PasUnNombre;
  const std::size_t zeros = entiers.find_first_not_of('0');
  entiers = zeros == std::string::npos ? "" : entiers.substr(zeros);
  if (entiers.size() >= 14) return LectureMontant::TropGrand;
  // At most 13 digits: the cents hold in 64 bits with room to spare.
  std::int64_t c = 0;
  for (char ch : entiers) c = c * 10 + (ch - '0');
  decimales.resize(std::max<std::size_t>(decimales.size(), 3), '0');
  c = c * 100 + (decimales[0] - '0') * 10 + (decimales[1] - '0');
  // The rest beyond the cent rounds halves towards plus infinity.
  const bool reste = decimales.find_first_not_of('0', 3) != std::string::npos;
  const bool demi = decimales[2] == '5' && !reste;
  const bool plusQueDemi = decimales[2] > '5' || (decimales[2] == '5' && reste);
  if (negatif) {
    if (plusQueDemi) ++c;
    c = -c;
  } else if (plusQueDemi || demi) {
    ++c;
  }
  if (!DansLimite(c)) return LectureMontant::TropGrand;
  centimes = c;
  return LectureMontant::Ok;
}

bool LitMontant(std::string_view texte, double& montant, FormeMontant forme) {
  std::int64_t c = 0;
  if (LitCentimes(texte, c, forme) != LectureMontant::Ok) return false;
  montant = DeCentimes(c);
  return true;
}

std::int64_t Centimes(double montant) { return std::llround(montant * 100); }

double DeCentimes(std::int64_t centimes) { return static_cast<double>(centimes) / 100.0; }

std::int64_t CentimesHorsTaxe(std::int64_t centimes) {
  return DivArrondie(centimes * kTvaNormaleHt, kTvaNormaleTtc);
}

std::int64_t CentimesEnFrancs(std::int64_t centimes) {
  // The cents split so that no product leaves 64 bits.
  const std::int64_t a = centimes < 0 ? -centimes : centimes;
  const std::int64_t f =
      a / kEuroFrancsDenominateur * kEuroFrancsNumerateur +
      DivArrondie(a % kEuroFrancsDenominateur * kEuroFrancsNumerateur, kEuroFrancsDenominateur);
  return centimes < 0 ? -f : f;
}

double EuroEnFranc(double M) {
  // An amount of whole cents at the legal rate is converted exactly, in integers: the binary
  // product would miss the cent on an exact half (11 500.00 EUR = 75 435.055 F gives
  // 75 435.06, where the double gives 75 435.05).
  const double cents = std::fabs(M) * 100;
  const double entier = std::nearbyint(cents);
  if (KyDec().Euro() == static_cast<double>(kEuroFrancsNumerateur) / kEuroFrancsDenominateur &&
      cents < 1e15 && std::fabs(cents - entier) < 1e-4) {
    const double f = DeCentimes(CentimesEnFrancs(static_cast<std::int64_t>(entier)));
    return M < 0 ? -f : f;
  }
  const double f = KyNbCh::FA(std::fabs(M) * KyDec().Euro(), 2);
  return M < 0 ? -f : f;
}

bool EcartEuro(double E, double F) { return !KyNbCh::Zero(EuroEnFranc(E) - F, 2); }

void CumuleSoldes(double& Solde, double& SoldeEuro, const std::string& S, double M, bool Euro,
                  double ME) {
  Solde = SommeSens(Solde, S, M);
  if (!Euro) return;
  SoldeEuro = SommeSens(SoldeEuro, S, ME);
  if (EcartEuro(SoldeEuro, Solde)) SoldeEuro = KyNbCh::FA(Solde / KyDec().Euro(), 2);
}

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
    const std::string_view t = TrimStartView(TrimEndView(item), kBlank);
    if (!t.empty()) x.append(1, ' ').append(t);
  }
  if (!Suffix.empty()) x += " " + Suffix;
  if (listes.NbListe(r) > 0) {
    listes.RempList(r, 1, x);
  } else if (!KyNbCh::FRD(x).empty()) {
    // A movement without labels: what was to follow the first line becomes that line.
    listes.AdjQList(r, TrimStart(x));
  }

  std::string resultat = "[]";
  while (listes.NbListe(r) > 0) {
    std::string morceaux = listes.DecoupeList(listes.PreList(r), W, W);
    while (listes.NbListe(morceaux) > 0) listes.AdjQList(resultat, listes.PreList(morceaux));
  }
  return resultat;
}

}  // namespace ky
