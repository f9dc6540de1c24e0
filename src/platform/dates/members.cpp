// The members of the date service that other libraries call by name. Arguments the operation
// gives back are written into the caller's Values; the main result is also returned.
#include "platform/dates/DateService.h"

namespace ky {

namespace {

// Day numbers, month counts and date parts arrive as long integers and are brought to the 32 bits
// the service takes.
std::int32_t Num(const Value& v) { return static_cast<std::int32_t>(AsLong(v)); }

// Asks only for the arguments an operation cannot do without; the optional results behind them are
// each tested against a.size() before being written. The name in who goes into the error.
void Need(std::span<Value> a, std::size_t n, const char* who) {
  if (a.size() < n) throw KyError(kErrBadArgument, "Argument manquant", who);
}

// Today's date; a date text checked, and its day number.
void AddCheckMembers(MemberTable& t) {
  using D = DateService;
  t.Method<D>("DateJour", [](D& d, std::span<Value>) -> Value { return d.DateJour(); });
  // The first argument is both read and rewritten: "1/2/24" comes back as "01/02/2024". A refused
  // text is written back as it was, with 0 as its number and false as the answer.
  t.Method<D>("VerifDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "VerifDate");
    std::string text = AsText(a[0]);
    std::int32_t no = 0;
    bool ok = false;
    d.VerifDate(text, no, ok);
    // Written only after the check, since VerifDate works on a local copy of the text.
    a[0] = text;
    if (a.size() > 1) a[1] = static_cast<std::int64_t>(no);
    if (a.size() > 2) a[2] = ok;
    return ok;
  });
  t.Method<D>("DateValide", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateValide");
    const bool ok = d.DateValide(AsText(a[0]));
    // The answer goes to the third place. The second argument is neither read nor written, like
    // the unnamed number in the C++ signature.
    if (a.size() > 2) a[2] = ok;
    return ok;
  });
  t.Method<D>("ValeurDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "ValeurDate");
    // The service answers in 16 bits; integer results are widened to 64 bits before they go into a
    // Value, here and in the members below.
    return static_cast<std::int64_t>(d.ValeurDate(AsText(a[0])));
  });
  t.Method<D>("TexteValeurDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "TexteValeurDate");
    return d.TexteValeurDate(static_cast<std::int16_t>(AsLong(a[0])));
  });
}

// A date taken apart and put together; between its text, its day number and its stored form.
void AddFormMembers(MemberTable& t) {
  using D = DateService;
  // All four arguments are required, because the parts are given back only through places 1 to 3
  // and the returned Value is empty.
  t.Method<D>("EclateDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 4, "EclateDate");
    // The parts are collected in locals first, so the caller's Values change only once the text
    // has been read and split.
    std::string j, m, y;
    d.EclateDate(AsText(a[0]), j, m, y);
    a[1] = j;
    a[2] = m;
    a[3] = y;
    return {};
  });
  t.Method<D>("ComposeDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 3, "ComposeDate");
    // The result is kept in a local because it may be needed twice: for the optional place after
    // the inputs, and as the returned value.
    std::string r = d.ComposeDate(AsText(a[0]), AsText(a[1]), AsText(a[2]));
    if (a.size() > 3) a[3] = r;
    return r;
  });
  t.Method<D>("DateTexteNo", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateTexteNo");
    return static_cast<std::int64_t>(d.DateTexteNo(AsText(a[0])));
  });
  t.Method<D>("DateNoTexte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateNoTexte");
    std::string r = d.DateNoTexte(Num(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
  t.Method<D>("DateTexteStock", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateTexteStock");
    // A text that is not a date raises KyError here, before a[1] is touched, so the caller's Value
    // keeps its content.
    std::string r = d.DateTexteStock(AsText(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
  t.Method<D>("DateStockNo", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateStockNo");
    std::string text;
    std::int32_t no = 0;
    // A stored value that is no valid date raises KyError at this call, and neither result place
    // is written. Otherwise the text is the main result and the number is available only through
    // the third place.
    d.DateStockNo(AsText(a[0]), text, no);
    if (a.size() > 1) a[1] = text;
    if (a.size() > 2) a[2] = static_cast<std::int64_t>(no);
    return text;
  });
  t.Method<D>("DateStockTexte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateStockTexte");
    return d.DateStockTexte(AsText(a[0]));
  });
}

// A date as shown on the screen and on listings.
void AddShownMembers(MemberTable& t) {
  using D = DateService;
  // The short form is only returned; a second argument would be ignored here, whereas DateAff and
  // DateAffCourte fill it.
  t.Method<D>("DateCourte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateCourte");
    return d.DateCourte(AsText(a[0]));
  });
  t.Method<D>("DateEdition", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateEdition");
    return d.DateEdition(AsText(a[0]));
  });
  t.Method<D>("DateAff", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateAff");
    std::string r = d.DateAff(AsText(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
}

// Months: their first and last days, dates moved by months, the gap between two dates.
void AddMonthMembers(MemberTable& t) {
  using D = DateService;
  // The text "14/02/2024" returns "29/02/2024", and the third place receives its day number,
  // 45351. For no date the results are the empty text and 0.
  t.Method<D>("FinMois", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "FinMois");
    std::string r;
    std::int32_t no = 0;
    d.FinMois(AsText(a[0]), r, no);
    if (a.size() > 1) a[1] = r;
    if (a.size() > 2) a[2] = static_cast<std::int64_t>(no);
    return r;
  });
  t.Method<D>("FinMoisTexte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "FinMoisTexte");
    return d.FinMoisTexte(AsText(a[0]));
  });
  t.Method<D>("DebutMois", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DebutMois");
    return d.DebutMois(AsText(a[0]));
  });
  t.Method<D>("DateFinMois", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateFinMois");
    // Calls FinMoisTexte directly, which is what the C++ DateFinMois does with its text, so both
    // give the same result. A third argument is left alone.
    std::string r = d.FinMoisTexte(AsText(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
  // Has the same argument places as FinMois, but also accepts a day that its month lacks:
  // "31/02/2023" gives "28/02/2023".
  t.Method<D>("ConvDateTexte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "ConvDateTexte");
    std::string r;
    std::int32_t no = 0;
    d.ConvDateTexte(AsText(a[0]), r, no);
    if (a.size() > 1) a[1] = r;
    if (a.size() > 2) a[2] = static_cast<std::int64_t>(no);
    return r;
  });
  // The number of months takes the second place, so the results start at the third: the shifted
  // text, then its day number.
  t.Method<D>("DecaleDateMois", [](D& d, std::span<Value> a) -> Value {
    Need(a, 2, "DecaleDateMois");
    std::string r;
    std::int32_t no = 0;
    d.DecaleDateMois(AsText(a[0]), Num(a[1]), r, no);
    if (a.size() > 2) a[2] = r;
    if (a.size() > 3) a[3] = static_cast<std::int64_t>(no);
    return r;
  });
  t.Method<D>("AjoutMois", [](D& d, std::span<Value> a) -> Value {
    Need(a, 2, "AjoutMois");
    // Works on day numbers at both ends: 45322 (31/01/2024) and 1 give 45351 (29/02/2024). A
    // result of 0 means no date.
    return static_cast<std::int64_t>(d.AjoutMois(Num(a[0]), Num(a[1])));
  });
  // The months are the main result, and the days left come back only in the fourth place. From
  // 15/01/2024 to 20/03/2024 the call returns 2 and writes 2 and 5; with the dates swapped, both
  // are negative.
  t.Method<D>("EcartDates", [](D& d, std::span<Value> a) -> Value {
    Need(a, 2, "EcartDates");
    std::int32_t months = 0, days = 0;
    d.EcartDates(AsText(a[0]), AsText(a[1]), months, days);
    if (a.size() > 2) a[2] = static_cast<std::int64_t>(months);
    if (a.size() > 3) a[3] = static_cast<std::int64_t>(days);
    return static_cast<std::int64_t>(months);
  });
}

// Day numbers, short forms and the day's name; a date's parts as numbers.
void AddDayMembers(MemberTable& t) {
  using D = DateService;
  t.Method<D>("DateAbregee", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateAbregee");
    return d.DateAbregee(AsText(a[0]));
  });
  t.Method<D>("TexteNoJour", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "TexteNoJour");
    return d.TexteNoJour(Num(a[0]));
  });
  t.Method<D>("NoJourTexte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "NoJourTexte");
    return static_cast<std::int64_t>(d.NoJourTexte(AsText(a[0])));
  });
  t.Method<D>("DateAffCourte", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "DateAffCourte");
    // Same text as DateCourte, but this name also writes it to the second place when the caller
    // passes one.
    std::string r = d.DateAffCourte(AsText(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
  t.Method<D>("ControleDate", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "ControleDate");
    return d.ControleDate(AsText(a[0]));
  });
  // Like EclateDate, needs all four places, as nothing is returned. A part that is not a number
  // arrives as 0, so a caller can tell it from a real day or month.
  t.Method<D>("EclateDateNb", [](D& d, std::span<Value> a) -> Value {
    Need(a, 4, "EclateDateNb");
    std::int16_t j = 0, m = 0, y = 0;
    d.EclateDateNb(AsText(a[0]), j, m, y);
    a[1] = static_cast<std::int64_t>(j);
    a[2] = static_cast<std::int64_t>(m);
    a[3] = static_cast<std::int64_t>(y);
    return {};
  });
  t.Method<D>("ComposeDateNb", [](D& d, std::span<Value> a) -> Value {
    Need(a, 3, "ComposeDateNb");
    std::string r = d.ComposeDateNb(Num(a[0]), Num(a[1]), Num(a[2]));
    if (a.size() > 3) a[3] = r;
    return r;
  });
  t.Method<D>("LibJourNo", [](D& d, std::span<Value> a) -> Value {
    Need(a, 1, "LibJourNo");
    std::string r = d.LibJourNo(Num(a[0]));
    if (a.size() > 1) a[1] = r;
    return r;
  });
}

// Groups the registrations by subject. Each lambda receives the service object as a parameter and
// captures nothing, so the table depends on no particular instance.
MemberTable BuildMembers() {
  MemberTable t;
  AddCheckMembers(t);
  AddFormMembers(t);
  AddShownMembers(t);
  AddMonthMembers(t);
  AddDayMembers(t);
  return t;
}

}  // namespace

const MemberTable& DateService::Members() const {
  // Built at the first call and then shared by all instances; the language guarantees that a local
  // static is initialised once even when threads arrive together.
  static const MemberTable members = BuildMembers();
  return members;
}

}  // namespace ky
