// The copy of journal movements into the interface buffer (EcrVersTamp), and the record helpers
// the closing shares.
#include "ledger/buffer/buffer_copy.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "ledger/buffer/buffer_records.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_analytic_codes.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace clot {

// Copies journal movements into the interface buffer and holds the record readers this copy rests
// on. EcrVersTamp first collects the journal codes, then walks the movements file in record order,
// handing the movements it keeps, with their labels, to an on-disk sort. It then walks the
// journals again beside the sorted movements, which come in the same journal order, and passes
// each match to EnrTampCG. Records are read through field places computed once from the layout
// table. The buffer is neither opened nor closed here, so the caller does both around the copy.
Place PlaceOf(CgFile f, CgChamp CgBuffers::*buffer) {
  const layout::Place place = CgLayoutTable().FieldOf(f, buffer).place();
  return {place.at(), place.size()};
}

const PlacesEcrit& Ecrit() {
  // Built on the first call and shared afterwards, so the layout table is searched once and not
  // for each record.
  static const PlacesEcrit p = [] {
    const CgFile f = CgFile::Ecrit;
    PlacesEcrit e;
    e.journal = PlaceOf(f, &CgBuffers::CODJAM);
    e.analytique = PlaceOf(f, &CgBuffers::CAIM);
    e.compte = PlaceOf(f, &CgBuffers::NCM);
    e.date = PlaceOf(f, &CgBuffers::DATM);
    e.lettrage = PlaceOf(f, &CgBuffers::DATLETM);
    e.colonne = PlaceOf(f, &CgBuffers::NOCOLM);
    e.echeance = PlaceOf(f, &CgBuffers::DATEVM);
    e.nature = PlaceOf(f, &CgBuffers::CODNATM);
    e.sens = PlaceOf(f, &CgBuffers::SENSM);
    e.montant = PlaceOf(f, &CgBuffers::MTM);
    e.piece1 = PlaceOf(f, &CgBuffers::NOPM);
    e.piece2 = PlaceOf(f, &CgBuffers::ANOPM);
    e.partiel = PlaceOf(f, &CgBuffers::DATLETPM);
    return e;
  }();
  return p;
}

const PlacesPc& Pc() {
  static const PlacesPc p = [] {
    const CgFile f = CgFile::Pc;
    PlacesPc c;
    c.numero = PlaceOf(f, &CgBuffers::NCPC);
    c.nom = PlaceOf(f, &CgBuffers::NOMPC);
    c.titre = PlaceOf(f, &CgBuffers::CPTIT);
    c.lettrable = PlaceOf(f, &CgBuffers::CPTLET);
    c.lettre = PlaceOf(f, &CgBuffers::LETFAITPC);
    c.mouvemente = PlaceOf(f, &CgBuffers::MVTPC);
    c.debit = PlaceOf(f, &CgBuffers::TOTDPC);
    c.credit = PlaceOf(f, &CgBuffers::TOTCPC);
    c.solde = PlaceOf(f, &CgBuffers::SOLDEPC);
    c.detail = PlaceOf(f, &CgBuffers::DETCLOT);
    return c;
  }();
  return p;
}

Parcours::Parcours(std::int16_t nba, std::int16_t nf, std::string prefix, std::string start)
    : nba_(nba), nf_(nf), prefix_(std::move(prefix)) {
  // The initializer list has already emptied the parameter `prefix`, so the member must be read
  // here.
  key_ = start.empty() ? prefix_ : std::move(start);
  ba_.RGen(nba_, key_, e_, st_);
  Charge();
}

void Parcours::Suivant() {
  // The search goes on from key_ and e_ as the previous step left them, so nothing else may change
  // them between two calls.
  ba_.Suiv(nba_, key_, e_, st_);
  Charge();
}

void Parcours::Charge() {
  // An empty prefix matches any key, which is how a whole index is walked. Once the walk has
  // ended, enr_ still holds the last record read, so Trouve must be tested before Enr.
  trouve_ = st_ != StatutBa::Absent && key_.compare(0, prefix_.size(), prefix_) == 0;
  if (trouve_) rf_.LireFichier(nf_, e_, enr_);
}

Libelles::Libelles(CgData& d)
    : d_(d),
      nf_(d.NF(CgFile::Ecrit)),
      lignes_(d.NF(CgFile::Libecr)),
      premiere_(PlaceOf(CgFile::Ecrit, &CgBuffers::PREMLIBM)),
      suivante_(PlaceOf(CgFile::Libecr, &CgBuffers::LIEN2LIB)),
      texte_(PlaceOf(CgFile::Libecr, &CgBuffers::TEXTELIB)) {
  RecordFileService rf;
  nb_ = rf.NbEnr(lignes_);
  unit_ = static_cast<std::size_t>(rf.LongEnr(lignes_));
}

// Gives the bytes of label line l, which must lie between 1 and nb_. The pointer leads into
// fenetre_ and holds only until a later call reloads the window.
const char* Libelles::Ligne(std::int32_t l) {
  constexpr std::int32_t kParLecture = 1024;
  if (l < debut_ || l >= debut_ + dansFenetre_) {
    debut_ = l;
    // The window starts at the line asked for and stops at the end of the file: with nb_ 2000 and
    // l 1500 it takes min(1024, 501) = 501 lines, 1500 to 2000.
    dansFenetre_ = std::min(kParLecture, nb_ - l + 1);
    RecordFileService().LireFichiers(lignes_, debut_, dansFenetre_, fenetre_);
  }
  return fenetre_.data() + static_cast<std::size_t>(l - debut_) * unit_;
}

std::string Libelles::De(std::int32_t e, std::string_view enr) {
  BracketListService bl;
  std::string list = "[]";
  std::int32_t pas = 0;
  // A link of 0 ends the chain, and a movement without labels gives "[]".
  for (std::int32_t l = UnpackLink(premiere_.Of(enr)); l != 0;) {
    // A sound chain passes through each line at most once, so more than nb_ steps prove a loop.
    if (l > nb_ || ++pas > nb_) {
      // Damaged: the chain service says how, as it says it everywhere.
      std::string r;
      RecordFileService().LireFichier(nf_, e, r);
      return ListeLibEcr(d_);
    }
    const std::string_view ligne(Ligne(l), unit_);
    bl.AdjQList(list, KyNbCh::FRD(texte_.Of(ligne)));
    l = UnpackLink(suivante_.Of(ligne));
  }
  return list;
}

DateLue LitDate(std::string_view stock) {
  DateLue r;
  DateService().DateStockNo(std::string(stock), r.texte, r.no);
  return r;
}

}  // namespace clot

namespace {

// The analytic code and title of an internal code, each looked up once.
class Analytiques {
 public:
  explicit Analytiques(CgData& d) : d_(d) {}
  // An unknown code is kept as an empty pair, so it is not looked up again. The reference stays
  // good while others are added, since a std::map does not move its entries.
  const std::pair<std::string, std::string>& De(const std::string& interne) {
    auto it = vus_.find(interne);
    if (it != vus_.end()) return it->second;
    std::pair<std::string, std::string> r;
    if (LectCIAna(d_, interne, true)) {
      // The texts are copied out of the shared buffers at once, before another read can replace
      // them.
      r = {TrimBlanksEnd(d_.buf.CACG), TrimBlanksEnd(d_.buf.NACG)};
    }
    return vus_.emplace(interne, std::move(r)).first->second;
  }

 private:
  CgData& d_;
  std::map<std::string, std::pair<std::string, std::string>> vus_;
};

// The name of an account of the chart, each looked up once; "" for an account the chart lacks
// (recorded once as an anomaly).
class NomsComptes {
 public:
  explicit NomsComptes(CgData& d) : d_(d) {}
  // The empty name of a missing account is kept as well, which is what limits the anomaly to one
  // per account.
  const std::string& De(const std::string& compte) {
    auto it = vus_.find(compte);
    if (it != vus_.end()) return it->second;
    std::string nom;
    KyBa ba;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Lect(d_.NBa(CgIndex::Pc), compte, e, st);
    if (st == 0) {
      std::string enr;
      RecordFileService().LireFichier(d_.NF(CgFile::Pc), e, enr);
      nom = TrimBlanksEnd(clot::Pc().nom.Of(enr));
    } else {
      SystemFileService().Anomalie("No de Compte " + compte + " Inconnu ", "RECHECRP", false);
    }
    return vus_.emplace(compte, std::move(nom)).first->second;
  }

 private:
  CgData& d_;
  std::map<std::string, std::string> vus_;
};

}  // namespace

CopieResultat EcrVersTamp(CgData& d, const std::string& D, bool V, CopieSuivi& suivi) {
  CopieResultat r;
  const clot::PlacesEcrit& p = clot::Ecrit();
  // With D empty this stays empty, and no stored date compares below an empty text, so no movement
  // is dropped for its date.
  const std::string depuis = D.empty() ? std::string() : DateService().DateTexteStock(D);
  Analytiques analytiques(d);
  NomsComptes noms(d);
  // The journals in code order.
  std::set<std::string, std::less<>> journaux;
  for (clot::Parcours ja(d.NBa(CgIndex::Ja), d.NF(CgFile::Ja), ""); ja.Trouve(); ja.Suivant()) {
    journaux.insert(CgPlace::CODJA.Of(ja.Enr()));
  }
  // Their movements dated D or later in the order of the index by journal (journal, date, order,
  // movement) with their labels: the movements file walked in record order, sorted on the disk.
  clot::TriMvt tri;
  {
    // The block frees the label reader and its window before the merge begins.
    clot::Libelles libelles(d);
    const clot::Place jal = clot::PlaceOf(CgFile::Ecrit, &CgBuffers::JALM);
    clot::ParcoursFichier(d.NF(CgFile::Ecrit), [&](std::int32_t e, std::string_view enr) {
      // Leaving out movements of unlisted journals here spares sorting records that the merge
      // would only skip.
      if (jal.Of(enr) != "O" || !journaux.contains(p.journal.Of(enr))) return;
      if (p.date.Of(enr) < std::string_view(depuis)) return;  // the key's order, as the index's
      tri.Ajoute({clot::CleStockee(CgIndex::Ecrit, enr, e), std::string(enr), libelles.De(e, enr)});
    });
  }
  clot::MvtTrie m;
  // While aTete is true, m holds the next movement not yet written.
  bool aTete = tri.Suivant(m);
  // Each journal is announced to suivi, even one without movements.
  for (clot::Parcours ja(d.NBa(CgIndex::Ja), d.NF(CgFile::Ja), ""); ja.Trouve(); ja.Suivant()) {
    const std::string code = CgPlace::CODJA.Of(ja.Enr());
    suivi.Journal(TrimBlanksEnd(code), TrimBlanksEnd(CgPlace::NOMJA.Of(ja.Enr())));
    static const layout::Place journalCle = CgDesc(CgIndex::Ecrit).KeyPlace(CgPlace::CODJAM);
    // Reads m afresh at each call, as Suivant replaces its key.
    const auto journal = [&m] { return journalCle.In(m.cle); };
    while (aTete && journal() < code) aTete = tri.Suivant(m);
    for (; aTete && journal() == code; aTete = tri.Suivant(m)) {
      const std::string& e = m.enr;
      ++r.mouvements;
      const clot::DateLue date = clot::LitDate(p.date.Of(e));
      const clot::DateLue lettrage = clot::LitDate(p.lettrage.Of(e));
      const clot::DateLue partiel = clot::LitDate(p.partiel.Of(e));
      // Full lettering wins over partial: with only a partial date of 15/03/2024, DL is
      // "15/03/2024" and MLP "P"; with both dates, DL is the full one and MLP a blank.
      const std::string DL = lettrage.no != 0 ? lettrage.texte : partiel.texte;
      const std::string MLP = lettrage.no == 0 && partiel.no != 0 ? "P" : " ";
      // An internal analytic code is two raw bytes: only two blanks mean "none".
      const std::string interne(p.analytique.Of(e));
      static const std::pair<std::string, std::string> kSansCode;
      const auto& ana = interne == "  " ? kSansCode : analytiques.De(interne);
      const std::string compte = std::string(p.compte.Of(e));
      // Without V the chart is not read, so no missing account is recorded either.
      const std::string nom = V ? noms.De(compte) : std::string();
      // EnrTampCG consumes its list, so it gets the text itself; the next Suivant fills m.libelles
      // again.
      std::string LL = std::move(m.libelles);
      const double montant = KyNbCh::CVD(p.montant.Of(e));
      const TampEnrStatut s = EnrTampCG(
          code, std::string(p.colonne.Of(e)), date.texte, compte, nom, std::string(p.nature.Of(e)),
          std::string(p.piece1.Of(e)), std::string(p.piece2.Of(e)), LL, std::string(p.sens.Of(e)),
          montant, ana.first, ana.second, clot::LitDate(p.echeance.Of(e)).texte, DL, MLP);
      // A zero amount comes back as Nul: it counts in mouvements but not in lignes, and is no
      // refusal.
      if (s.code == TampEnrStatut::Ecrit) ++r.lignes;
      // The copy goes on after a refusal, so the caller receives the whole list at once.
      if (!s.Ok()) r.refus.push_back({compte, date.texte, s.message, s.valeur});
    }
  }
  return r;
}

CopieResultat EcrVersTamp(CgData& d, const std::string& D, bool V) {
  CopieSuivi rien;
  return EcrVersTamp(d, D, V, rien);
}

}  // namespace ky
