// The sort of a report run: every asset keyed by the classification criteria into the work
// index <company>Tri.Dab (secondary, equal keys kept), then walked in key order and cut into
// groups; each group keeps the record numbers of what it prints.
#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The work index, declared for one run and deleted however the run ends.
class IndexTri {
 public:
  explicit IndexTri(int longueur) {
    RecordFileService rf;
    const std::string chemin = CheminTri();
    if (rf.ExisteFichier(chemin)) rf.SupprimeFichier(chemin);
    std::string pref;
    KyBa().B_Arbre(true, "Tri", static_cast<std::int16_t>(longueur), "S", nba_, pref, false);
  }
  ~IndexTri() {
    RecordFileService rf;
    if (nba_ != 0) rf.CloDonnee(nba_);
    const std::string chemin = CheminTri();
    if (rf.ExisteFichier(chemin)) rf.SupprimeFichier(chemin);
  }
  IndexTri(const IndexTri&) = delete;
  IndexTri& operator=(const IndexTri&) = delete;
  std::int16_t nba() const { return nba_; }

 private:
  std::int16_t nba_ = 0;
};

}  // namespace

std::string CheminTri() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "Tri.Dab";
}

BornesEdition BornesExercice(const TabExer& t, int exercice) {
  BornesEdition b;
  b.DATDEB = t(exercice).DateDeb;
  b.DATFIN = t(exercice).DateFin;
  b.ODATDEB = t(exercice).ODeb;
  b.ODATFIN = t(exercice).OFin;
  b.DATFINA = t(1).DateFin;
  b.ODATFINA = t(1).OFin;
  b.ODATDEBA = DateService().DateTexteNo("");
  return b;
}

std::string CleTri(const ImmoBuffers& a, const BornesEdition& b) {
  BracketListService bl;
  std::string codes = TrimEnd(a.LCANA);
  if (codes.empty() || !bl.EstListe(codes)) codes = "[]";
  std::string cle;
  for (int critere : b.TabCrit) {
    if (critere == 1) {
      cle += FitLeft(a.CODNATI, 6);
    } else {
      std::string code;
      if (critere - 1 <= bl.NbListe(codes)) bl.ElemListe(codes, critere - 1, code);
      cle += FitLeft(code, 6);
    }
  }
  return cle + FitLeft(a.DATACQ, 3) + FitLeft(a.NUMNATI, 5);
}

std::vector<GroupeImmo> TriGroupes(ImmoData& d, const BornesEdition& b, bool amort,
                                   const TabExer& t, const SuiviTri& suivi) {
  KyBa ba;
  DateService ds;
  const std::size_t lg = 6 * b.TabCrit.size();

  // Every asset, in the order of the primary index.
  std::vector<std::int32_t> actifs;
  {
    std::string k;
    std::int32_t e = 0;
    std::int16_t err = 0;
    const std::int16_t immo = d.NBa(ImmoIndex::Immo);
    for (ba.Prem(immo, k, e, err); err == 0; ba.Suiv(immo, k, e, err)) actifs.push_back(e);
  }

  IndexTri tri(LongueurCleTri(b));
  const auto total = static_cast<std::int32_t>(actifs.size());
  for (std::int32_t n = 0; n < total; ++n) {
    d.Lire(ImmoFile::Immo, actifs[static_cast<std::size_t>(n)]);
    const std::string cle = CleTri(d.buf, b);
    ba.InsS(tri.nba(), cle, actifs[static_cast<std::size_t>(n)]);
    if (suivi && ((n & 255) == 0 || n + 1 == total)) suivi(cle, n + 1, total);
  }
  // The work index holds them now: their memory goes before the groups take theirs.
  std::vector<std::int32_t>().swap(actifs);

  // The sort pass: a group closes when the criteria change.
  std::vector<GroupeImmo> groupes;
  GroupeImmo courant;
  auto ferme = [&] {
    if (courant.G.empty()) return;
    const bool vide =
        courant.Acq.empty() && (!amort || (courant.ANouv.empty() && courant.Ces.empty()));
    if (vide) return;
    // A group keeps its record numbers for the whole report: no room beyond them.
    for (std::vector<std::int32_t>* L : {&courant.ANouv, &courant.Acq, &courant.Ces}) {
      L->shrink_to_fit();
    }
    groupes.push_back(std::move(courant));
  };
  const std::int32_t finChoisi = t.Choisi().OFin;
  std::string k;
  std::int32_t e = 0;
  std::int16_t err = 0;
  for (ba.Prem(tri.nba(), k, e, err); err == 0; ba.Suiv(tri.nba(), k, e, err)) {
    const std::string G = k.substr(0, lg);
    if (G != courant.G) {
      ferme();
      courant = GroupeImmo{};
      courant.G = G;
    }
    d.Lire(ImmoFile::Immo, e);
    std::string texte;
    std::int32_t acq = 0, ces = 0;
    ds.DateStockNo(d.buf.DATACQ, texte, acq);
    ds.DateStockNo(d.buf.DATCES, texte, ces);
    if (acq < b.ODATDEBA || acq > b.ODATFINA) continue;
    if (!amort) {
      courant.Acq.push_back(e);
      continue;
    }
    if (acq > b.ODATFIN || (ces != 0 && ces < b.ODATDEB)) continue;
    (acq < b.ODATDEB ? courant.ANouv : courant.Acq).push_back(e);
    // A disposal of the period is listed a second time, among the disposals.
    if (ces != 0 && ces <= finChoisi && ces <= b.ODATFIN) courant.Ces.push_back(e);
  }
  ferme();
  return groupes;
}

}  // namespace ky
