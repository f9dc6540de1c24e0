// The bracket list service: lists written as texts, "[a,b,[c,d]]", "[]" the empty list, elements
// numbered from 1. Every operation works on the caller's text; the object only keeps a small cache
// of recently read lists so that loops over long lists do not scan them again at each call.
//
// Text elements. A "," "[" "]" or the escape byte itself inside a text element is written as the
// escape byte (0x1F) followed by that character, so any text round-trips through AdjQList and
// PremList. A value that is itself a well-formed list is nested as it is and given back as it is.
// Elements keep their blanks: "[219, 220, 221]" holds "219", " 220" and " 221". A list of one
// empty element is written "[]", the empty list: so AdjQList("[]", "") leaves "[]". Taking the
// elements out one by one gives as many as NbListe counts: PremList on "[a,]" gives "a" and leaves
// a list of one empty element (written with kListEmptyElement), then "" and "[]".
//
// Blanks around a list are not part of it: " [a] " holds "a", "[] " is the empty list. An operation
// that takes elements out of a list (PremList, ExtDerList, SupList) and leaves it empty writes it
// "[]" exactly, so a loop "while the list is not empty, take the first" ends on any of them; such
// loops test NbListe, never the text itself.
//
// Damaged lists. "" (or blanks only) reads as the empty list. Any other text that is not a
// well-formed list makes the operation raise KyError 5 ("Erreur de Syntaxe Liste …") before it
// changes anything; VerifList and EstListe are the operations that test a text without raising.
// Positions outside the list read as the empty text; RempList outside the list raises KyError 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

// The escape byte of text elements (a control byte, never typed: entry turns control bytes into
// blanks).
inline constexpr char kListEscape = '\x1F';
// How an empty element is written when it is the only one left: "[]" is the empty list, so
// taking "a" out of "[a,]" leaves "[" + kListEmptyElement + "]", which still holds one element,
// the empty text. The escape never stands before a blank otherwise.
inline constexpr std::string_view kListEmptyElement = "\x1F ";

// The text element written for a text: "," "[" "]" and the escape byte are escaped. For code that
// builds a list by joining texts ("[" + EscapeListText(label) + "," + ... + "]").
std::string EscapeListText(std::string_view text);
// The text of an escaped element: each escape byte is dropped and the byte after it kept.
std::string UnescapeListText(std::string_view element);
// What AdjQList writes for a value: a well-formed list as it is, any other text escaped.
std::string ListElementText(std::string_view value);

// True when S is one well-formed list (blanks allowed around the brackets). Otherwise *fault, when
// given, receives the position from 1 of the first faulty character (the length + 1 when the text
// ends too early).
bool IsWellFormedList(std::string_view s, std::int32_t* fault = nullptr);

class BracketListService : public Object {
 public:
  BracketListService();
  ~BracketListService() override;
  std::string_view ClassName() const override { return "BracketListService"; }

  // --- Building ---
  void AdjQList(std::string& l, std::string_view x);             // x appended as the last element
  std::string AdjTList(std::string_view l, std::string_view x);  // x in front, l unchanged
  std::string& FiltreList(std::string& l, std::string_view x);   // x in front, in place
  std::string ConvList(std::string_view l, std::string_view x);  // x appended, l unchanged
  std::string Crelist(std::initializer_list<std::string_view> values);
  std::string ConcList(std::string_view l1, std::string_view l2);

  // --- Taking elements out ---
  void PremList(std::string& l, std::string& x);  // first element, removed
  std::string PreList(std::string& l);
  void ExtraitList(std::string& l, std::string& x);  // one element removed: the first
  void ExtDerList(std::string& l, std::string& x);   // last element, removed
  void ElemListe(std::string_view l, std::int64_t n, std::string& x);  // element n, l unchanged
  std::string ProList(std::string_view l, std::int64_t n);
  std::string DerList(std::string_view l);  // last element, l unchanged
  std::string SansDer(std::string_view l);  // l without its last element

  // --- Changing elements ---
  void RempList(std::string& l, std::int64_t n, std::string_view x);
  // Element c of the list that is element n of l replaced by x.
  void RempSousList(std::string& l, std::int64_t n, std::int64_t c, std::string_view x);
  void SupList(std::string& l, std::int64_t n);  // nothing when n is outside the list
  // Elements in ascending order of their texts (byte order), equal texts keeping their order;
  // when companion has as many elements, it follows the same permutation.
  void TriList(std::string& l, std::string& companion);
  void TriList(std::string& l);

  // --- Questions ---
  std::int32_t NbListe(std::string_view l);
  std::int32_t NbList(std::string_view l) { return NbListe(l); }
  std::int32_t PosListe(std::string_view l, std::string_view x);  // 0 when absent
  std::int32_t PosList(std::string_view l, std::string_view x) { return PosListe(l, x); }
  bool DansList(std::string_view l, std::string_view x) { return PosListe(l, x) != 0; }
  bool AppList(std::string_view l, std::string_view x) { return PosListe(l, x) != 0; }
  // OK = s is a well-formed list; the result is the position of the first fault, 0 when OK.
  std::int32_t VerifList(std::string_view s, bool& ok);
  bool EstListe(std::string_view s) { return IsWellFormedList(s); }
  void TestListe(std::string_view s, bool& is_list) { is_list = IsWellFormedList(s); }

  // --- Texts ---
  // The element of l (one-character elements) found first in s; n its position in s from 1, or
  // "" and n = 0 when none occurs.
  std::string PremCarList(std::string_view s, std::string_view l, std::int32_t& n);
  // s cut into lines, the first of at most `first` characters, each next of at most `next`; a line
  // breaks at its last blank that fits (the blank is dropped), a word longer than a line is cut.
  // When the first word does not fit the first line but would fit a next one, the first line is
  // left empty. "" gives "[]".
  std::string CoupeTexte(std::string_view s, std::int64_t first, std::int64_t next);
  std::string DecoupeList(std::string_view s, std::int64_t first, std::int64_t next) {
    return CoupeTexte(s, first, next);
  }
  std::string TexteListe(std::string_view text) { return EscapeListText(text); }
  // A freshly typed text made safe: control bytes become blanks; letters, digits, blanks and
  // punctuation are kept (the list operations escape what needs it).
  std::string& NettList(std::string& s);
  std::string& NetList(std::string& s) { return NettList(s); }
  // A raw text made splittable by joining with "," and brackets: "," becomes ";", "[" "(",
  // "]" ")", the escape byte a blank. TAB and line feeds are kept.
  std::string& ProtegeList(std::string& s);

  // The cache of lists already read (public for the unit's own tests and benchmarks).
  struct Cache;

 protected:
  const MemberTable& Members() const override;

 private:
  struct View;
  View Read(std::string_view l, const char* op);

  std::unique_ptr<Cache> cache_;
};

}  // namespace ky
