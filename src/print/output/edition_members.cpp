// The members of KyEdition reachable by name, and the note of the device calls kept for tests.
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"

namespace ky {
namespace {

// Guards the indexing of the span: with fewer than `n` arguments it throws before any of them is
// read, so ChoixModeEdition called with three gives "ChoixModeEdition : 4 argument(s)". Extra
// arguments are accepted and ignored.
void Need(std::span<Value> a, std::size_t n, const std::string& member) {
  if (a.size() < n) {
    throw KyError(kErrBadArgument, member + " : " + std::to_string(n) + " argument(s)",
                  "KyEdition");
  }
}

}  // namespace

const MemberTable& KyEdition::Members() const {
  // Built once, on the first call, and shared by every KyEdition: the lambdas capture nothing and
  // receive the object as `e`, so no entry is tied to one instance.
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyEdition>("ChoixModeEdition", [](KyEdition& e, std::span<Value> a) {
      Need(a, 4, "ChoixModeEdition");
      std::string mode;
      e.ChoixModeEdition(AsText(a[0]), AsBool(a[1]), AsBool(a[2]), mode);
      // The fourth argument is an output: its incoming value is never read, and the mode reaches
      // the caller only through this write into the span.
      a[3] = Value(mode);
      return Value{};
    });
    m.Method<KyEdition>("NomImprChoisie",
                        [](KyEdition& e, std::span<Value>) { return Value(e.NomImprChoisie()); });
    m.Method<KyEdition>("MargeGaucheImpression", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "MargeGaucheImpression");
      e.MargeGaucheImpression(AsBool(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("EtatMargeGaucheImp", [](KyEdition& e, std::span<Value>) {
      return Value(e.EtatMargeGaucheImp());
    });
    // Accented names go through _cp, while the C++ method behind them is spelt without accents.
    m.Method<KyEdition>("FondEntêteColoré"_cp,
                        [](KyEdition& e, std::span<Value>) { return Value(e.FondEnteteColore()); });
    m.Method<KyEdition>("LargeurMaxEdition", [](KyEdition& e, std::span<Value>) {
      return Value(std::int64_t{e.LargeurMaxEdition()});
    });
    // Sets the page and line counts back to 0, which is what makes the next NouvelleLigne open a
    // new surface; it has to come before the first line.
    m.Method<KyEdition>("InitEdition", [](KyEdition& e, std::span<Value> a) {
      Need(a, 2, "InitEdition");
      e.InitEdition(AsText(a[0]), AsText(a[1]));
      return Value{};
    });
    m.Method<KyEdition>("NombreLignesParPage", [](KyEdition& e, std::span<Value>) {
      return Value(std::int64_t{e.NombreLignesParPage()});
    });
    // Both arguments are outputs. With 60 lines per page, the first call after InitEdition gives
    // true and 1, calls 2 to 60 give false and 1, and call 61 gives true and 2.
    m.Method<KyEdition>("NouvelleLigne", [](KyEdition& e, std::span<Value> a) {
      Need(a, 2, "NouvelleLigne");
      bool page = false;
      std::int32_t n = 0;
      e.NouvelleLigne(page, n);
      a[0] = Value(page);
      a[1] = Value(std::int64_t{n});
      return Value{};
    });
    m.Method<KyEdition>("PoliceEdition", [](KyEdition& e, std::span<Value> a) {
      Need(a, 3, "PoliceEdition");
      e.PoliceEdition(AsText(a[0]), static_cast<float>(AsDouble(a[1])), AsBool(a[2]));
      return Value{};
    });
    m.Method<KyEdition>("EditionGras", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "EditionGras");
      e.EditionGras(AsBool(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("EditionCouleur", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "EditionCouleur");
      e.EditionCouleur(static_cast<std::int32_t>(AsLong(a[0])));
      return Value{};
    });
    m.Method<KyEdition>("CouleurEdition", [](KyEdition& e, std::span<Value>) {
      return Value(std::int64_t{e.CouleurEdition()});
    });
    m.Method<KyEdition>("EditionSouligné"_cp, [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "EditionSouligné"_cp);
      e.EditionSouligne(AsBool(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("EditionItalique", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "EditionItalique");
      e.EditionItalique(AsBool(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("LargeurEdition", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "LargeurEdition");
      return Value(std::int64_t{e.LargeurEdition(AsText(a[0]))});
    });
    // Opens its own line through NouvelleLigne, so the caller must not start one for this text.
    m.Method<KyEdition>("EditionLigneTexte", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "EditionLigneTexte");
      e.EditionLigneTexte(AsText(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("FinEdition", [](KyEdition& e, std::span<Value> a) {
      Need(a, 1, "FinEdition");
      e.FinEdition(AsBool(a[0]));
      return Value{};
    });
    m.Method<KyEdition>("Defilement", [](KyEdition& e, std::span<Value>) {
      e.Defilement();
      return Value{};
    });
    m.Method<KyEdition>("VariationBarreDefilement", [](KyEdition& e, std::span<Value> a) {
      Need(a, 2, "VariationBarreDefilement");
      e.VariationBarreDefilement(static_cast<std::int32_t>(AsLong(a[0])), AsText(a[1]));
      return Value{};
    });
    // Releases the surface: drawing members then throw until a first page opens again.
    m.Method<KyEdition>("SupEdition", [](KyEdition& e, std::span<Value>) {
      e.SupEdition();
      return Value{};
    });
    // A position of -1 continues where the last text ended; it survives the conversion to float
    // exactly, so the equality test in EditionChaine holds. Any other position has the left margin
    // added when that is on.
    m.Method<KyEdition>("EditionChaine", [](KyEdition& e, std::span<Value> a) {
      Need(a, 6, "EditionChaine");
      std::string c = AsText(a[0]);
      e.EditionChaine(c, static_cast<float>(AsDouble(a[1])), AsBool(a[2]),
                      static_cast<std::int32_t>(AsLong(a[3])), AsBool(a[4]), AsBool(a[5]));
      // EditionChaine takes its text by non-const reference, hence the local copy and this write
      // back.
      a[0] = Value(c);
      return Value{};
    });
    m.Method<KyEdition>("RemontéeLigne"_cp, [](KyEdition& e, std::span<Value>) {
      e.RemonteeLigne();
      return Value{};
    });
    m.Method<KyEdition>("EditionImage", [](KyEdition& e, std::span<Value> a) {
      Need(a, 2, "EditionImage");
      e.EditionImage(AsObject(a[0]), static_cast<std::int32_t>(AsLong(a[1])));
      return Value{};
    });
    // The third argument depends on the first: a right-hand position for rules and bands, but a
    // number of line heights for columns, so 3 with lines of 240 draws 720 down.
    m.Method<KyEdition>("EditionTracé"_cp, [](KyEdition& e, std::span<Value> a) {
      Need(a, 6, "EditionTracé"_cp);
      e.EditionTrace(AsText(a[0]), static_cast<float>(AsDouble(a[1])),
                     static_cast<float>(AsDouble(a[2])), static_cast<std::int32_t>(AsLong(a[3])),
                     AsText(a[4]), static_cast<std::int32_t>(AsLong(a[5])));
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky
