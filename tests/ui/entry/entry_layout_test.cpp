// The screen description read into the field table and laid out on the entry surface, and the
// display of values and messages beside the fields.
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/entry_fixture.h"
#include "ui/entry/entry_state.h"

namespace ky {
namespace {

class EntryLayoutTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    ks.EffaceEcran();  // the output position on line 1, column 1
  }
  entry::State& St() { return entry::EntryState(); }
  const entry::FieldRecord& Rec(int i) { return St().TableRubriques[static_cast<std::size_t>(i)]; }
  void Mates(std::string list) {
    ks.Mates(list);
    EXPECT_EQ(list, "[]");
  }
};

TEST_F(EntryLayoutTest, TwoDatesOnOneLineSecondRightAfterTheFirst) {
  std::string list = "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML]]";
  ks.Mates(list);
  EXPECT_EQ(list, "[]");  // the caller's list is consumed
  ASSERT_EQ(St().NbRub, 2);
  const auto& d = Rec(1);
  const auto& f = Rec(2);
  EXPECT_EQ(d.NomRub, "DATD");
  EXPECT_EQ(d.LongRub, 10);
  EXPECT_EQ(f.LongRub, 10);
  EXPECT_EQ(d.LigneRub, 1);  // the current output line
  EXPECT_EQ(f.LigneRub, 1);
  // DATD: label box at column 1, as wide as its label + 1 column; value box 0.4 column further,
  // its text 0.6 column inside it, at column 16.
  EXPECT_EQ(d.ColLibRub, 120);
  EXPECT_EQ(d.LargLibRub, 14 * 120);
  EXPECT_EQ(d.ColZoneRub, 1848);
  EXPECT_EQ(d.ColTexteRub, 16 * 120);
  EXPECT_EQ(d.LargZoneRub, 12 * 120);
  EXPECT_EQ(d.CoulRub, "I");
  // DATF: one column after DATD's value box (28.4 columns), as wide as its own label + 1.
  EXPECT_EQ(f.ColLibRub, 1848 + 1440 + 120);
  EXPECT_EQ(f.LargLibRub, 12 * 120);
  EXPECT_EQ(f.ColTexteRub, 3408 + 1440 + 48 + 72);
  // On the screen: the labels in their boxes, the value boxes empty and white.
  const std::string row = Line(1);
  EXPECT_EQ(row.find("DATE DE DEBUT"), 2u);
  EXPECT_EQ(row.find("DATE DE FIN"), 29u);
  EXPECT_EQ(CellOf(1, 2).fore, kd.Jaune());
  for (int c = 16; c < 26; ++c) EXPECT_EQ(CellOf(1, c).back, kd.Blanc()) << c;
  EXPECT_EQ(Line(1, 16, 10), std::string(10, ' '));
}

// A label is one text line high: whatever its colour, no frame line is drawn through its row
// ("\u251CNUMERO D'ORDRE EN COURS\u2500\u2500\u2524" on a colour without background).
TEST_F(EntryLayoutTest, NoFrameLineThroughALabelOfAnyColour) {
  for (const char* colour : {"I", "B", "N", "S", "R"}) {
    SCOPED_TRACE(colour);
    ks.EffaceEcran();
    Mates(std::string("[@COUL") + colour + ",[A,NUMERO D'ORDRE EN COURS,N0,5]]");
    const std::string row = Line(1);
    ASSERT_EQ(row.find("NUMERO D'ORDRE EN COURS"), 2u) << row;
    for (int c = 0; c < screen->Columns(); ++c) EXPECT_EQ(CellOf(1, c).lines, 0) << c;
  }
}

TEST_F(EntryLayoutTest, PlacementWidthsAndColoursOfTheDescriptions) {
  Mates(
      "[@COULS,[A,Nom,A,20],[B,Adresse longue,A,30,S3],[C,Ville,A,10,ML],"
      "[D,Code,A,5,0],[E,Pays,A,5,12,,8,N],[F,Tel,A,10,-1]]");
  ASSERT_EQ(St().NbRub, 6);
  struct Want {
    int line;
    float col_lib, larg_lib;
    const char* colour;
  };
  // Line-starting fields without a width share the widest label ("Adresse longue", 14) + 1;
  // C on the line of B gets its own label + 1 and sits after B's value box; D with PLACE 0 is
  // on the line of C without the reset of "ML": after C's value box too; E is on line 12
  // with its own width (8 columns) and colour; F one line below E.
  const float bz = 120 + 15 * 120 + 48;  // B's value box
  const float cz = bz + 32 * 120 + 120 + 6 * 120 + 48;
  const Want want[] = {
      {1, 120, 15 * 120, "S"},
      {4, 120, 15 * 120, "S"},
      {4, bz + 32 * 120 + 120, 6 * 120, "S"},
      {4, cz + 12 * 120 + 120, 5 * 120, "S"},
      {12, 120, 8 * 120, "N"},
      {13, 120, 15 * 120, "S"},
  };
  for (int i = 1; i <= 6; ++i) {
    const Want& w = want[i - 1];
    EXPECT_EQ(Rec(i).LigneRub, w.line) << i;
    EXPECT_EQ(Rec(i).ColLibRub, w.col_lib) << i;
    EXPECT_EQ(Rec(i).LargLibRub, w.larg_lib) << i;
    EXPECT_EQ(Rec(i).CoulRub, w.colour) << i;
  }
  // The surface is sized for the last field's line + 3 and the rightmost value box.
  EXPECT_EQ(kyp->ScaleHeight(), ks.WinLigne(16));
}

TEST_F(EntryLayoutTest, TypesFixTheLengthsOfYesNoAndDateFields) {
  Mates("[[B1,Oui,B,1],[D1,Date,D,8],[D2,Montant,D2,8],[N,Nombre,N2,x12]]");
  EXPECT_EQ(Rec(1).LongRub, 3);
  EXPECT_EQ(Rec(2).LongRub, 10);
  EXPECT_EQ(Rec(3).LongRub, 8);
  EXPECT_EQ(Rec(4).LongRub, 0);  // no leading number
}

TEST_F(EntryLayoutTest, EmptyListAndTheResizeDirective) {
  Mates("[]");
  EXPECT_EQ(St().NbRub, 0);
  EXPECT_EQ(kyp->ScaleHeight(), 3 * 240);
  EXPECT_EQ(kyp->ScaleWidth(), 4 * 120);

  ks.DimensionFeuille(20, 60);
  const double h = kyp->ScaleHeight(), w = kyp->ScaleWidth();
  for (const char* list : {"[@NReDim]", "[@nredim]", "[@NREDIMXYZ]"}) {
    Mates(list);
    EXPECT_EQ(kyp->ScaleHeight(), h) << list;
    EXPECT_EQ(kyp->ScaleWidth(), w) << list;
  }
  // Without resizing a field on a lower line still enlarges the surface.
  Mates("[@NRedim,[E,No Ordre de l'Ecriture,N0,8,30]]");
  EXPECT_EQ(kyp->ScaleHeight(), ks.WinLigne(30));
  EXPECT_EQ(kyp->ScaleWidth(), w);
}

TEST_F(EntryLayoutTest, ColumnDirectiveAndCentredFields) {
  Mates("[@COL5,@COLX,[A,Nom,A,5]]");  // "COL" followed by letters: column 0, automatic
  EXPECT_EQ(Rec(1).ColLibRub, 120);
  Mates("[@COL5,[A,Nom,A,5]]");
  EXPECT_EQ(Rec(1).ColLibRub, 600);

  // "C" centres label and value box on the surface...
  ks.DimensionFeuille(20, 60);
  Mates("[@NReDim,[OK,O.K,B,,15,C,4]]");
  const double outer = kyp->width;
  EXPECT_EQ(Rec(1).LigneRub, 15);
  EXPECT_EQ(Rec(1).LargLibRub, 4 * 120);
  EXPECT_EQ(Rec(1).ColLibRub, static_cast<float>(static_cast<long>(outer - (120 + 480 + 600)) / 2));
  // ...and never starts left of the surface.
  kyp->width = 1000;
  Mates("[[T,Titre tres long,A,60,2,C]]");
  EXPECT_EQ(Rec(1).ColLibRub, 1);
}

TEST_F(EntryLayoutTest, UnknownDirectiveEndsTheApplication) {
  std::string list = "[[A,Nom,A,5],@XYZ]";
  EXPECT_THROW(ks.Mates(list), Ended);
  EXPECT_EQ(anomaly->message, "Commande @XYZ@ Inconnue @#~ Dans ~@MATES@.");
}

TEST_F(EntryLayoutTest, AFortyFirstFieldIsAnErrorForTheCallerAndNothingIsDrawn) {
  std::string forty = "[";
  for (int i = 1; i <= 40; ++i)
    forty += "[F" + std::to_string(i) + ",L,A,2," + (i == 1 ? "1" : "ML") + "],";
  std::string list = forty + "[F41,L,A,2]]";
  forty.back() = ']';
  Mates(forty);
  EXPECT_EQ(St().NbRub, 40);

  Mates("[[X,Avant,A,3]]");
  const auto before = kyp->Snapshot();
  try {
    ks.Mates(list);
    FAIL() << "no error for a 41st field";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), 9);
    EXPECT_EQ(e.Source(), "Mates");
  }
  EXPECT_EQ(St().NbRub, 40);
  EXPECT_EQ(Rec(40).NomRub, "F40");
  EXPECT_EQ(kyp->Snapshot()->cells, before->cells);
}

TEST_F(EntryLayoutTest, ConsDonShowsTheDisplayFormAndKeepsTheTable) {
  Mates("[[OK,O.K,B],[MT,Montant,D2,12],[NB,Nombre,I0,6],[TX,Texte,A,4]]");
  const int col = 1 + 8 + 1;  // text column: label box 8 ("Montant" + 1), then 1 column
  ks.ConsDon("OK", "O");
  EXPECT_EQ(Line(1, col, 3), "OUI");
  ks.ConsDon("OK", "n");
  EXPECT_EQ(Line(1, col, 3), "NON");
  ks.ConsDon("MT", KyNbCh::MKD(0));
  EXPECT_EQ(Line(3, col, 5), "0.00 ");
  ks.ConsDon("NB", KyNbCh::MKI(-32767));
  EXPECT_EQ(Line(5, col, 7), "-32767 ");
  ks.ConsDon("TX", "ABCDEFGH   ");  // longer than the field: shown whole
  EXPECT_EQ(Line(7, col, 9), "ABCDEFGH ");
  EXPECT_EQ(CellOf(7, col).fore, kd.Noir());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Rec(i).ValRub, "") << i;

  EXPECT_THROW(ks.ConsDon("ok", "O"), Ended);  // names are compared exactly
  EXPECT_EQ(anomaly->message, "Code Rubrique Inconnu @<ok>@#~ Dans ~@RechRub@.");
}

TEST_F(EntryLayoutTest, MessagesBelowAndBesideAField) {
  Mates("[[A,Nom,A,5],[B,Ville,A,5,ML]]");
  const auto& a = Rec(1);
  const int lib = ks.ColWin(a.ColLibRub);
  const int zone = metrics::ColumnOf(a.ColZoneRub);
  // Below, from under the value box.
  ks.MesSD("A", "N", "Erreur");
  EXPECT_EQ(Line(2, zone, 6), "Erreur");
  // Under the label; the rest of the line is erased first...
  ks.MesSR("A", "N", "XY");
  EXPECT_EQ(Line(2, lib, 2), "XY");
  EXPECT_EQ(Line(2, zone, 6), "      ");
  // ...unless nothing is to be erased.
  ks.MesSD("A", "N", "Erreur");
  ks.MesSR("A", "N", "XY", false, true);
  EXPECT_EQ(Line(2, lib, 2), "XY");
  EXPECT_EQ(Line(2, zone, 6), "Erreur");
  // An empty message only erases.
  ks.MesSD("A", "N", "");
  EXPECT_EQ(Line(2, lib, 20), std::string(20, ' '));

  // Right of a field: B, on the same line, is erased from the message on.
  float y = 0, x = 0;
  ks.PosAD("A", y, x);
  EXPECT_EQ(y, ks.WinLigne(1));
  EXPECT_EQ(x, a.ColZoneRub + a.LargZoneRub + 120);
  ks.MesAD("A", "N", "ok");
  EXPECT_EQ(Line(1, metrics::ColumnOf(x), 2), "ok");
  EXPECT_EQ(Line(1).find("Ville"), std::string::npos);

  std::int32_t l = 0, c = 0;
  ks.PosAffRub("B", l, c);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(c, ks.ColWin(Rec(2).ColLibRub));
}

TEST_F(EntryLayoutTest, PicturesBesideAndBelowAField) {
  Mates("[[A,Nom,A,5]]");
  auto pic = std::make_shared<Picture>(CellBuffer(3, 1, Cell{'#', kd.Rouge(), kd.Noir()}));
  ks.ImageAD("A", pic);
  const float x = Rec(1).ColZoneRub + Rec(1).LargZoneRub + 120;
  EXPECT_EQ(Line(1, metrics::ColumnOf(x), 3), "###");
  // A picture past the right edge widens the surface first.
  const double w = kyp->ScaleWidth();
  auto wide = std::make_shared<Picture>(CellBuffer(60, 1, Cell{'=', kd.Noir(), kd.Blanc()}));
  ks.ImageAD("A", wide);
  EXPECT_GT(kyp->ScaleWidth(), w);
  EXPECT_EQ(Line(1, metrics::ColumnOf(x), 60), std::string(60, '='));

  ControlRef box = main->AddNew(ControlKind::kPicture, "Marque");
  box->visible = false;
  ks.ImageSD("A", box);
  EXPECT_TRUE(box->visible);
  EXPECT_EQ(box->left, Rec(1).ColZoneRub);
  EXPECT_EQ(box->top, ks.WinLigne(2));
  main->Remove(*box);
}

}  // namespace
}  // namespace ky
