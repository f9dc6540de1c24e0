// The list service object: reading lists through the cache, building lists and taking elements.
#include <algorithm>
#include <numeric>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/lists/list_cache.h"

namespace ky {

using lists::Span;

// After PremList the entry still holds the longer text, so the caller's list is compared in two
// parts: its "[" and the tail from element `first`. With text "[a,b,c]" and first = 1, b is 3 and
// the list matched is "[b,c]", of size 1 + 7 - 3 = 5.
bool BracketListService::Cache::Entry::Matches(std::string_view l) const {
  if (!live) return false;
  if (first == 0) return l == text;
  const std::size_t b = spans[first].begin;
  return l.size() == 1 + text.size() - b && l[0] == '[' &&
         l.substr(1) == std::string_view(text).substr(b);
}

// With "[a,b,c]" and first = 1 the delta is 2: "[a" is erased, the comma left in front becomes
// "[", the span of b moves from [3,4) to [1,2) and close from 6 to 4. The delta is taken before
// the spans are erased, since it is computed from them.
void BracketListService::Cache::Entry::Rebase() {
  if (first == 0) return;
  const std::size_t delta = Delta();
  text.erase(0, delta);
  text[0] = '[';
  spans.erase(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(first));
  for (Span& s : spans) {
    s.begin -= delta;
    s.end -= delta;
  }
  close -= delta;
  first = 0;
}

BracketListService::BracketListService() : cache_(std::make_unique<Cache>()) {}
BracketListService::~BracketListService() = default;

namespace {

// Keeps a long list from filling the error message: at most 80 bytes of it are quoted.
std::string Excerpt(std::string_view l) {
  constexpr std::size_t kMax = 80;
  if (l.size() <= kMax) return std::string(l);
  return std::string(l.substr(0, kMax)) + "...";
}

[[noreturn]] void OutOfList(const char* op, std::int64_t n) {
  throw KyError(9, "L'indice n'appartient pas à la sélection"_cp + " : " + std::to_string(n),
                std::string("BracketListService.") + op);
}

}  // namespace

// The view returned points into the caller's text and into a cache entry. It holds until that text
// changes or another Read reuses the entry, so callers copy what they need before either happens.
BracketListService::View BracketListService::Read(std::string_view l, const char* op) {
  View v;
  // A blank text uses no cache entry: the view has a null entry and null spans, with a count of 0.
  if (lists::IsBlank(l)) {
    v.text = "[]";
    v.close = 1;
    return v;
  }
  Cache& c = *cache_;
  Cache::Entry* e = nullptr;
  for (Cache::Entry& candidate : c.entries) {
    if (candidate.Matches(l)) {
      e = &candidate;
      break;
    }
  }
  if (e == nullptr) {
    // Scanned before an entry is chosen for replacement, so a damaged text raises its error with
    // the cache unchanged.
    lists::Scan scan = lists::ScanList(l);
    if (!scan.ok) {
      throw KyError(
          kErrBadArgument,
          "Erreur de Syntaxe Liste : "_cp +
              (scan.fault == 1 ? std::string("1er") : std::to_string(scan.fault) + "ème"_cp) +
              " Caractère : "_cp + Excerpt(l),
          std::string("BracketListService.") + op);
    }
    // Takes a free entry if there is one, otherwise the one with the smallest `used`, which is the
    // one read longest ago.
    e = &c.entries[0];
    for (Cache::Entry& candidate : c.entries) {
      if (!candidate.live) {
        e = &candidate;
        break;
      }
      if (candidate.used < e->used) e = &candidate;
    }
    e->live = true;
    e->text.assign(l);
    e->spans = std::move(scan.elements);
    e->close = scan.close;
    e->first = 0;
  }
  e->used = ++c.clock;
  v.text = l;
  v.entry = e;
  v.spans = e->spans.data() + e->first;
  v.count = e->spans.size() - e->first;
  // Spans are kept in the coordinates of the entry's text; delta brings them back to those of the
  // caller's list, shortened by earlier PremList calls.
  v.delta = e->Delta();
  v.close = e->close - v.delta;
  return v;
}

// --- Building ---

void BracketListService::AdjQList(std::string& l, std::string_view x) {
  // A blank text is made a real list first, because Read gives no entry for it and the code below
  // needs one to update.
  if (lists::IsBlank(l)) l = "[]";
  View v = Read(l, "AdjQList");
  std::string piece = ListElementText(x);
  if (v.count == 0 && piece.empty()) return;  // one empty element is the empty list
  // Taken before Rebase, which shifts the entry. The place is in the caller's coordinates, which
  // are also those of the entry once rebased.
  const std::size_t at = v.close;
  const std::size_t count = v.count;
  if (count != 0) piece.insert(piece.begin(), ',');
  Cache::Entry* e = v.entry;
  e->Rebase();
  l.insert(at, piece);
  e->text.insert(at, piece);
  // The span leaves out the comma: adding "b" to "[a]" inserts ",b" at 2 and records [3,4), and
  // close goes from 2 to 4. Text, spans and close must move together, or the next read would cut
  // the list at wrong places.
  e->spans.push_back({at + (count != 0 ? 1 : 0), at + piece.size()});
  e->close += piece.size();
}

std::string BracketListService::AdjTList(std::string_view l, std::string_view x) {
  View v = Read(l, "AdjTList");
  std::string piece = ListElementText(x);
  if (v.count == 0) return piece.empty() ? "[]" : "[" + piece + "]";
  std::string out = "[" + piece + ",";
  // Copies from the first element on, closing bracket included: "a" before "[b,c]" gives "[a,"
  // followed by "b,c]".
  out += v.text.substr(v.Begin(0));
  return out;
}

std::string& BracketListService::FiltreList(std::string& l, std::string_view x) {
  l = AdjTList(l, x);
  return l;
}

std::string BracketListService::ConvList(std::string_view l, std::string_view x) {
  std::string out(l);
  AdjQList(out, x);
  return out;
}

std::string BracketListService::Crelist(std::initializer_list<std::string_view> values) {
  std::string out = "[";
  bool first = true;
  for (std::string_view value : values) {
    if (!first) out += ',';
    out += ListElementText(value);
    first = false;
  }
  out += ']';
  return out;
}

std::string BracketListService::ConcList(std::string_view l1, std::string_view l2) {
  // The elements of each list as written, from the first element to the end of the last.
  auto elements = [this](std::string_view l, std::size_t& count) {
    View v = Read(l, "ConcList");
    count = v.count;
    if (count == 0) return std::string();
    // Returns a copy, since reading the second list may reuse the entry behind this view.
    return std::string(v.text.substr(v.Begin(0), v.End(count - 1) - v.Begin(0)));
  };
  std::size_t count1 = 0, count2 = 0;
  std::string out = "[";
  out += elements(l1, count1);
  std::string second = elements(l2, count2);
  // The comma depends on the counts and not on the texts, because a list such as "[,]" has
  // elements although little is written in it.
  if (count1 != 0 && count2 != 0) out += ',';
  out += second;
  out += ']';
  return out;
}

// --- Taking elements out ---

void BracketListService::PremList(std::string& l, std::string& x) {
  if (lists::IsBlank(l)) {
    l = "[]";
    x.clear();
    return;
  }
  View v = Read(l, "PremList");
  if (v.count == 0) {
    l = "[]";  // "[] " or " []": the empty list is written one way only
    x.clear();
    return;
  }
  // Copied out before l is changed, since the view reads from l.
  std::string value = v.Value(0);
  if (v.count == 1) {
    l = "[]";
  } else if (v.count == 2 && v.Value(1).empty()) {
    // One empty element is left: written so that it is not the empty list, the walk then gives
    // it as NbListe counts it.
    l = "[" + std::string(kListEmptyElement) + "]";
  } else {
    // On "[a,bb,c]" b is 3: two bytes are erased and the comma left becomes the bracket, giving
    // "[bb,c]". The entry just advances `first`, without copying its text. At least one element
    // remains after it, which Matches and Delta rely on to index the spans.
    const std::size_t b = v.Begin(1);
    Cache::Entry* e = v.entry;
    l.erase(0, b - 1);  // keeps one byte before element 2, which becomes the opening bracket
    l[0] = '[';
    e->first += 1;
  }
  x = std::move(value);
}

std::string BracketListService::PreList(std::string& l) {
  std::string x;
  PremList(l, x);
  return x;
}

void BracketListService::ExtraitList(std::string& l, std::string& x) { PremList(l, x); }

void BracketListService::ExtDerList(std::string& l, std::string& x) {
  if (lists::IsBlank(l)) l = "[]";
  View v = Read(l, "ExtDerList");
  if (v.count == 0) {
    l = "[]";
    x.clear();
    return;
  }
  // The value is taken first: SansDer reads the list again and the assignment then replaces the
  // text under the view.
  std::string value = v.Value(v.count - 1);
  l = SansDer(l);
  x = std::move(value);
}

void BracketListService::ElemListe(std::string_view l, std::int64_t n, std::string& x) {
  x = ProList(l, n);
}

std::string BracketListService::ProList(std::string_view l, std::int64_t n) {
  View v = Read(l, "ProList");
  // n is tested against 1 before the cast, as a negative number made unsigned would be huge.
  if (n < 1 || static_cast<std::uint64_t>(n) > v.count) return {};
  return v.Value(static_cast<std::size_t>(n - 1));
}

std::string BracketListService::DerList(std::string_view l) {
  View v = Read(l, "DerList");
  return v.count == 0 ? std::string() : v.Value(v.count - 1);
}

std::string BracketListService::SansDer(std::string_view l) {
  View v = Read(l, "SansDer");
  if (v.count <= 1) return "[]";
  // Here the first of two elements stays and is empty; written plainly it would read as the empty
  // list.
  if (v.count == 2 && v.Value(0).empty()) return "[" + std::string(kListEmptyElement) + "]";
  // For "[a,b,c]" this keeps "[a,b" up to the end of the last but one element, then adds the text
  // from the closing bracket on.
  std::string out(v.text.substr(0, v.End(v.count - 2)));
  out += v.text.substr(v.close);
  return out;
}

// --- Changing elements ---

void BracketListService::RempList(std::string& l, std::int64_t n, std::string_view x) {
  View v = Read(l, "RempList");
  if (n < 1 || static_cast<std::uint64_t>(n) > v.count) OutOfList("RempList", n);
  const std::size_t i = static_cast<std::size_t>(n - 1);
  std::string piece = ListElementText(x);
  // Replacing the sole element by an empty text gives the empty list, the same rule as in
  // AdjQList.
  if (v.count == 1 && piece.empty()) {
    l = "[]";
    return;
  }
  const std::size_t b = v.Begin(i), e = v.End(i);
  l.replace(b, e - b, piece);
}

void BracketListService::RempSousList(std::string& l, std::int64_t n, std::int64_t c,
                                      std::string_view x) {
  View v = Read(l, "RempSousList");
  if (n < 1 || static_cast<std::uint64_t>(n) > v.count) OutOfList("RempSousList", n);
  // The nested list is changed in a copy and put back whole. If c lies outside it, or the element
  // is no list, the error comes before l is touched.
  std::string sub = v.Value(static_cast<std::size_t>(n - 1));
  RempList(sub, c, x);
  RempList(l, n, sub);
}

void BracketListService::SupList(std::string& l, std::int64_t n) {
  View v = Read(l, "SupList");
  // Writes blank forms such as " [] " one way, even though there is nothing to remove.
  if (v.count == 0) l = "[]";
  if (n < 1 || static_cast<std::uint64_t>(n) > v.count) return;
  const std::size_t i = static_cast<std::size_t>(n - 1);
  if (v.count == 1) {
    l = "[]";
  } else if (i == 0) {
    // The first element goes with the comma after it, any other with the comma before it: from
    // "[a,b]", n = 1 erases "a," and n = 2 erases ",b".
    l.erase(v.Begin(0), v.Begin(1) - v.Begin(0));
  } else {
    l.erase(v.End(i - 1), v.End(i) - v.End(i - 1));
  }
}

// Sorts a table of indexes and not the elements, so the same order can be applied to both lists:
// "[b,a,c]" gives the order 1, 0, 2, and a companion "[1,2,3]" becomes "[2,1,3]".
void BracketListService::TriList(std::string& l, std::string& companion) {
  View v = Read(l, "TriList");
  const std::size_t count = v.count;
  std::vector<std::string> keys(count);
  std::vector<std::string> slices(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The slice is what gets written back, escapes and all; the value is what gets compared. Both
    // are copies, as the companion's Read below may replace the entry.
    slices[i] = std::string(v.Slice(i));
    keys[i] = v.Value(i);
  }
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // std::string compares with char_traits<char>, which orders bytes as unsigned codes.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  auto rebuild = [&order](const std::vector<std::string>& parts) {
    std::string out = "[";
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i != 0) out += ',';
      out += parts[order[i]];
    }
    out += ']';
    return out;
  };
  std::string sorted = rebuild(slices);

  // A companion that is blank, damaged or of another length is left as it is, without an error.
  if (!lists::IsBlank(companion) && IsWellFormedList(companion)) {
    View p = Read(companion, "TriList");
    if (p.count == count && count != 0) {
      std::vector<std::string> parts(count);
      for (std::size_t i = 0; i < count; ++i) parts[i] = std::string(p.Slice(i));
      companion = rebuild(parts);
    }
  }
  if (count != 0) l = std::move(sorted);
}

void BracketListService::TriList(std::string& l) {
  std::string none;
  TriList(l, none);
}

// --- Questions ---

std::int32_t BracketListService::NbListe(std::string_view l) {
  return static_cast<std::int32_t>(Read(l, "NbListe").count);
}

// Compares values, so x is given unescaped; a nested list matches when x is its exact text. The
// first of equal elements wins.
std::int32_t BracketListService::PosListe(std::string_view l, std::string_view x) {
  View v = Read(l, "PosListe");
  for (std::size_t i = 0; i < v.count; ++i) {
    if (lists::ElementEquals(v.Slice(i), x)) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

// Goes straight to the scan and not through Read, so nothing is raised and the cache is not used.
// A blank text is therefore a fault here, "" at position 1, while NbListe counts it as 0 elements.
std::int32_t BracketListService::VerifList(std::string_view s, bool& ok) {
  std::int32_t fault = 0;
  ok = IsWellFormedList(s, &fault);
  return fault;
}

}  // namespace ky
