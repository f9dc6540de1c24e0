// The date service: date texts "DD/MM/YYYY", day numbers and stored dates.
//
//   day number   days since 30/12/1899 (01/01/1997 is 35431); 0 stands for "no date".
//   stored date  3 bytes, the day number in base 256, most significant byte first, so that
//                stored dates sort in date order inside keys; the empty date is 3 blanks
//                (3 NUL bytes read back as the empty date too).
//   valid dates  01/01/1900 to 31/12/2999.
//
// Texts typed by the user are read leniently by VerifDate and DateValide: "1/2/24",
// "01-02-2024", "010224", "01022024", "1.2" (the year of today) all mean a date; the
// two-digit year YY is 20YY below 50 and 19YY from 50 on. The other operations take the
// texts the system itself wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/object.h"

namespace ky {

class DateService : public Object {
 public:
  std::string_view ClassName() const override { return "DateService"; }

  // Today's date as a date text (the clock of the machine, local time).
  std::string DateJour() const;
  // Tests: makes DateJour answer this day number; nullopt gives the clock back.
  static void SetToday(std::optional<std::int32_t> dayNumber);

  // The check of a date field: on an acceptable text, Texte is rewritten "DD/MM/YYYY", No
  // receives its day number and Ok is true; otherwise Texte is left, No is 0, Ok false.
  void VerifDate(std::string& Texte, std::int32_t& No, bool& Ok) const;
  bool DateValide(const std::string& Texte, std::int32_t = 0) const;
  void DateValide(const std::string& Texte, std::int32_t, bool& Ok) const {
    Ok = DateValide(Texte);
  }

  // The weekday of a date text, 1 (Monday) to 7 (Sunday), 0 for no date; and the text that
  // completes the label "Confirmez la Date " for it ("du Lundi").
  std::int16_t ValeurDate(const std::string& Texte) const;
  std::string TexteValeurDate(std::int16_t Valeur) const;

  // Day, month (2 digits) and year (as written, 4 digits for the system's texts) of a text.
  void EclateDate(const std::string& Texte, std::string& Jour, std::string& Mois,
                  std::string& Annee) const;
  // "DD/MM/YYYY" from its parts (day and month padded to 2 digits).
  std::string ComposeDate(const std::string& Jour, const std::string& Mois,
                          const std::string& Annee) const;
  void ComposeDate(const std::string& Jour, const std::string& Mois, const std::string& Annee,
                   std::string& Resultat) const {
    Resultat = ComposeDate(Jour, Mois, Annee);
  }

  // Day number of a date text; 0 for the empty text or a text that is not a date.
  std::int32_t DateTexteNo(const std::string& Texte) const;
  // Date text of a day number; the empty text for 0 and numbers outside the valid dates.
  std::string DateNoTexte(std::int32_t No) const;
  void DateNoTexte(std::int32_t No, std::string& Texte) const { Texte = DateNoTexte(No); }

  // Stored date of a date text (3 blanks for the empty text). A text that is not a date
  // raises KyError: a wrong date is never stored silently.
  std::string DateTexteStock(const std::string& Texte) const;
  void DateTexteStock(const std::string& Texte, std::string& Stock) const {
    Stock = DateTexteStock(Texte);
  }
  // Date text and day number of a stored date ("" and 0 for the empty date). A value that is
  // no valid date raises KyError.
  void DateStockNo(const std::string& Stock, std::string& Texte, std::int32_t& No) const;
  std::string DateStockTexte(const std::string& Stock) const;

  // Printed and displayed forms. DateCourte and DateEdition: "DD/MM/YY" (8 characters);
  // DateAff: "DD/MM/YYYY". A text that is not a date comes back unchanged ("Aucune").
  std::string DateCourte(const std::string& Texte) const;
  std::string DateEdition(const std::string& Texte) const { return DateCourte(Texte); }
  std::string DateAff(const std::string& Texte) const;
  void DateAff(const std::string& Texte, std::string& Resultat) const { Resultat = DateAff(Texte); }

  // Last day of the month of a date, as text and day number ("" and 0 for no date).
  void FinMois(const std::string& Texte, std::string& Resultat, std::int32_t& No) const;
  std::string FinMoisTexte(const std::string& Texte) const;
  // First day of the month of a date ("" for no date).
  std::string DebutMois(const std::string& Texte) const;
  void DateFinMois(const std::string& Texte, std::string& Resultat, std::int32_t = 0) const {
    Resultat = FinMoisTexte(Texte);
  }
  // Last day of the month of "DD/MM/YYYY" even when the day does not exist in that month
  // ("29/02/2023" gives "28/02/2023"); "" and 0 when the month or year is no date.
  void ConvDateTexte(const std::string& Texte, std::string& Resultat, std::int32_t& No) const;
  // The date shifted by a number of months, the day kept or brought back to the month's end.
  void DecaleDateMois(const std::string& Texte, std::int32_t NbMois, std::string& Resultat,
                      std::int32_t& No) const;

  // Day number of the date No shifted by NbMois months (negative: earlier). The day is kept,
  // brought back to the month's end when the month is shorter, and the last day of a month
  // gives the last day of the other month (31/01 + 1 = 29/02/2024, 29/02/2024 + 1 = 31/03).
  // 0 for no date or a result outside the valid dates.
  std::int32_t AjoutMois(std::int32_t No, std::int32_t NbMois) const;
  // The gap from Debut to Fin as whole months then days: NbMois is the most months that
  // AjoutMois can add to Debut without passing Fin, NbJours the days left; both negative when
  // Fin is before Debut, both 0 when either text is no date.
  void EcartDates(const std::string& Debut, const std::string& Fin, std::int32_t& NbMois,
                  std::int32_t& NbJours) const;
  // The shortest printed form, day and month: "DD/MM"; a text that is not a date unchanged.
  std::string DateAbregee(const std::string& Texte) const;

  // The same operations under the names other programs use.
  std::string TexteNoJour(std::int32_t No) const { return DateNoTexte(No); }
  std::int32_t NoJourTexte(const std::string& Texte) const { return DateTexteNo(Texte); }
  std::string DateAffCourte(const std::string& Texte) const { return DateCourte(Texte); }
  bool ControleDate(const std::string& Texte) const { return DateValide(Texte); }
  // Day, month and year as numbers (0 for a part that is not a number).
  void EclateDateNb(const std::string& Texte, std::int16_t& Jour, std::int16_t& Mois,
                    std::int16_t& Annee) const;
  std::string ComposeDateNb(std::int32_t Jour, std::int32_t Mois, std::int32_t Annee) const;
  // A display text for a day: "Lundi 14 Décembre 2026"; "" for no date.
  std::string LibJourNo(std::int32_t No) const;
  // A due date (echeance.cpp): from the base date, Delai days later, then the end of that month
  // when Mode is "FM", then the next Le-th of a month. A document dated on or after the
  // closing day Arrete of its month counts from the 1st of the next month. Numbers are texts
  // as records hold them (blank or not a number: 0). "" when Base is no date.
  std::string DateEcheance(const std::string& Base, const std::string& Delai,
                           const std::string& Mode, const std::string& Le,
                           const std::string& Arrete) const;
  void DateEcheance(const std::string& Base, const std::string& Delai, const std::string& Mode,
                    const std::string& Le, const std::string& Arrete, std::string& Resultat) const {
    Resultat = DateEcheance(Base, Delai, Mode, Le, Arrete);
  }

 protected:
  const MemberTable& Members() const override;
};

// The calendar underneath, for the code that needs numbers rather than texts.
namespace dates {

inline constexpr std::int32_t kFirstValidDay = 2;  // 01/01/1900

struct Ymd {
  int y = 0, m = 0, d = 0;
};
// Day number of a calendar date; nullopt when the date does not exist or is out of range.
std::optional<std::int32_t> DayNumber(int y, int m, int d);
// Calendar date of a day number; nullopt outside the valid dates.
std::optional<Ymd> FromDayNumber(std::int32_t n);
// Reads a date text, leniently (the forms of the header) or strictly ("DD/MM/YYYY" only).
std::optional<std::int32_t> Parse(const std::string& text, bool lenient);
std::string Format(std::int32_t n);  // "DD/MM/YYYY"
// Stored form of a day number and back.
std::string Pack(std::int32_t n);
std::int32_t Unpack(const std::string& stored);  // 0 for blanks or NULs
void SetToday(std::optional<std::int32_t> n);
std::int32_t TodayNumber();
std::string PadTwo(const std::string& s);  // "1" -> "01"

}  // namespace dates

}  // namespace ky
