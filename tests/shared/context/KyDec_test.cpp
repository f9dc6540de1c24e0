/*
 * Pins down that KyDec objects read and write one state held for the whole process. Two helper
 * libraries each keep their own object, so a text written through one must come back through the
 * other, and through an object made later. Values therefore survive from one test to the next: the
 * opening reads of Cp and ODebExer expect starting values and must run before a write to them. The
 * rest fixes the constants and shows company values replaced by a single call.
 */
#include "shared/context/KyDec.h"

#include <gtest/gtest.h>

#include "platform/base/value.h"

void LibAWriteCp(const std::string& cp);
std::string LibBReadCp();

namespace ky {
namespace {

TEST(KyDec, ObjectsOfTwoLibrariesShareOneState) {
  EXPECT_EQ(LibBReadCp(), "");  // a text never written reads empty
  LibAWriteCp("01");
  EXPECT_EQ(LibBReadCp(), "01");
  KyDec later;  // made after the write, still sees it
  EXPECT_EQ(later.Cp(), "01");
  EXPECT_NE(later.MarqueRecons(), "O");
}

TEST(KyDec, ConstantsAndColours) {
  KyDec kd;
  EXPECT_EQ(kd.Bleu(), 8388608);
  EXPECT_EQ(kd.BleuClair(), 16776960);
  EXPECT_EQ(kd.GrisFonce(), 6316128);
  // 57086 is 222 * 256 + 254: red 254 in the low byte, green 222 above it, blue 0.
  EXPECT_EQ(kd.OrangeClair(), 57086);
  EXPECT_EQ(kd.BleuEclairci(), 10747904);
  EXPECT_EQ(kd.GrisTresClair(), 14737632);
  EXPECT_EQ(kd.Marron(), 128);
  EXPECT_EQ(kd.F16(), 127);
  EXPECT_EQ(kd.FG(), 37);
  EXPECT_EQ(kd.FD(), 39);
  EXPECT_EQ(kd.FH(), 38);
  EXPECT_EQ(kd.FB(), 40);
  EXPECT_EQ(kd.NbMaxFichier(), 400);
  EXPECT_DOUBLE_EQ(kd.Euro(), 6.55957);
  EXPECT_EQ(AsLong(Value(kd.Vrai())), -1);
  EXPECT_EQ(AsLong(Value(kd.Faux())), 0);
  EXPECT_EQ(kd.Rien(), 0);
  EXPECT_EQ(kd.RienTexte(), "");
}

TEST(KyDec, CompanyValuesAreReplacedTogether) {
  KyDec kd;
  EXPECT_EQ(kd.ODebExer(), "0");
  kd.Entreprise("01", "SARL Dupont", "01/01/1997", "31/12/1997", "31/12/1997", 35431, 35795, 35795,
                "x", "hash");
  EXPECT_EQ(kd.ODebExer(), "35431");
  EXPECT_EQ(kd.OFinExer(), "35795");
  EXPECT_EQ(kd.OCloExer(), "35795");
  EXPECT_EQ(kd.DateFinExer(), "31/12/1997");
  EXPECT_EQ(kd.FichEdit(), "x");
  EXPECT_EQ(kd.MPEntreprise(), "hash");
  EXPECT_EQ(kd.NomEnt(), "SARL Dupont");
  // The literal is cut after \xE9 because a hex escape swallows the hex digits that follow it, and
  // the e of "er" is one.
  kd.Entreprise("**",
                "Entreprise \xE0 Cr\xE9"
                "er",
                "", "", "", 0, 0, 0, "", "");
  EXPECT_EQ(kd.CodeEnt(), "**");
  EXPECT_EQ(kd.NomEnt(),
            "Entreprise \xE0 Cr\xE9"
            "er");
  EXPECT_EQ(kd.DateDebExer(), "");
  EXPECT_EQ(kd.DateFinExer(), "");
  EXPECT_EQ(kd.DateCloExer(), "");
  EXPECT_EQ(kd.ODebExer(), "0");
  EXPECT_EQ(kd.OFinExer(), "0");
  EXPECT_EQ(kd.OCloExer(), "0");
  EXPECT_EQ(kd.FichEdit(), "");
  EXPECT_EQ(kd.MPEntreprise(), "");
}

TEST(KyDec, MenuValuesAndTwipsPerPixel) {
  KyDec kd;
  kd.MemMenu("COMPTABILITE", "Cg", "Plan");
  EXPECT_EQ(kd.NomMenu(), "COMPTABILITE");
  EXPECT_EQ(kd.FichierPrincipal(), "Cg");
  EXPECT_EQ(kd.NomFichierPrincipal(), "Plan");
  EXPECT_EQ(kd.TPx(), 15);
  SetScreenTwipsPerPixel(12, 12);  // a 120-dpi screen
  EXPECT_EQ(kd.TPx(), 12);
  EXPECT_EQ(kd.TPy(), 12);
  // The scale lives outside kd, which followed the change at once, so 15 is put back for later
  // tests.
  SetScreenTwipsPerPixel(15, 15);
}

}  // namespace
}  // namespace ky
