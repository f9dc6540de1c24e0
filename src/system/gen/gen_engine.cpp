// The line table of a generation and the indentation rules: each recorded line keeps its
// indentation, its type and the identification its writer gave; empty lines and labels go to
// the text without being recorded.
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "system/gen/GenCode.h"

namespace ky {
namespace {}  // namespace

// Keeps one shared text that the generators append to, and works out the column of a new line from
// those already there. GenInst and GenRem choose the column, through Derivee or a backward search
// for an opener, or take the one they are given; AjoutLigne then adds the line to the text and,
// when it counts for layout, to the table. Without InitGenCode a new generation would follow on
// from the previous text.
TexteGenere& TexteGenere::Get() {
  static TexteGenere t;
  return t;
}

TexteGenere::TexteGenere() { InitGenCode(); }

void TexteGenere::InitGenCode() {
  // Entry 0 is a blank sentinel: it gives an empty text a previous line at column 0, and both
  // searches stop before reaching it.
  table_.assign(1, Entree{});
  table_.reserve(11);
  lignes_.assign(1, std::string());
}

std::string TexteGenere::TypeInst(const std::string& ligne) {
  std::string l = TrimStart(ligne);
  KyNbCh::MinMaj(l);
  // Tested first, so a comment whose text ends with a colon also counts as a label and has no
  // effect on later columns.
  if (!l.empty() && l.back() == ':') return "Etiquette";
  // The line must also end with THEN: "If Not(Exist) then Goto Fin" stays an Inst and opens no
  // block.
  if (KyNbCh::Racine("IF", l) && KyNbCh::FiniPar(l, "THEN")) return "IF";
  for (const char* k :
       {"REM", "ELSE", "END IF", "SUB", "FOR", "NEXT", "WHILE", "WEND", "EXIT SUB", "END SUB"}) {
    if (KyNbCh::Racine(k, l)) return k;
  }
  return "Inst";
}

std::string TexteGenere::TypeInstPrec() const { return table_.back().type; }
int TexteGenere::DecalPrec() const { return table_.back().decal; }

int TexteGenere::RechDecalPrecedent(const std::string& type) const {
  for (std::size_t i = table_.size() - 1; i >= 1; --i) {
    if (table_[i].type == type) return table_[i].decal;
  }
  throw ArretGeneration("@" + type + "@ Type Instruction non Retrouvé "_cp, "RechDecalPrecedent");
}

int TexteGenere::RechDecalId(const std::string& ident) const {
  for (std::size_t i = table_.size() - 1; i >= 1; --i) {
    // An empty ident finds the latest line recorded without one, as the lines of GenInst are.
    if (table_[i].ident == ident) return table_[i].decal;
  }
  throw ArretGeneration("@" + ident + "@ Identification Spécifique non Retrouvé "_cp,
                        "RechDecalId");
}

void TexteGenere::AjoutLigne(const std::string& ligne, const std::string& ident) {
  const std::string type = TypeInst(ligne);
  const std::string sans = TrimStart(ligne);
  if (type != "Etiquette" && !sans.empty()) {
    table_.push_back({static_cast<int>(ligne.size() - sans.size()), type, ident});
  }
  lignes_.push_back(ligne);
}

// Under a comment at column 8, the next line stands at 12; after an instruction at 12, another
// instruction stays at 12 and a comment returns to 8. Types without a branch, such as END SUB and
// WEND, give 0, so a comment meant to stand elsewhere after them needs an explicit column.
int TexteGenere::Derivee(bool commentaire) const {
  const std::string& p = table_.back().type;
  const int d = table_.back().decal;
  int r = 0;
  if (p == "SUB" || p == "REM" || p == "FOR") {
    r = d + 4;
  } else if (p == "IF") {
    r = d + 3;
  } else if (p == "ELSE") {
    r = commentaire ? d + 3 : 0;
  } else if (p == "WHILE") {
    r = commentaire ? d + 6 : 0;
  } else if (p == "END IF" || p == "NEXT") {
    r = d - 4;
  } else if (p == "Inst") {
    r = commentaire ? d - 4 : d;
  }
  return r < 0 ? 0 : r;  // never left of the margin
}

void TexteGenere::GenInst(const std::string& ligne) {
  const std::string t = TypeInst(ligne);
  int d = 0;
  if (t == "ELSE" || t == "END IF") {
    d = RechDecalPrecedent("IF");
  } else if (t == "WEND") {
    d = RechDecalPrecedent("WHILE");
  } else if (t == "NEXT") {
    d = RechDecalPrecedent("FOR");
  } else if (t == "EXIT SUB" || t == "END SUB") {
    d = RechDecalPrecedent("SUB");
  } else if (t != "Etiquette") {
    d = Derivee(false);
  }
  AjoutLigne(std::string(static_cast<std::size_t>(d), ' ') + ligne, "");
}

void TexteGenere::GenRem(const std::string& texte, int decal, const std::string& ident) {
  // Only -1 asks for the derived column; other negative values become 0.
  const int d = decal == -1 ? Derivee(true) : std::max(decal, 0);
  AjoutLigne(std::string(static_cast<std::size_t>(d), ' ') + "Rem " + texte, ident);
}

void TexteGenere::GenLigneVide() { AjoutLigne("", ""); }

void TexteGenere::GenTrait(const std::string& c) {
  std::string l = "Rem ";
  // "Rem " and 76 signs make 80 columns when c is one character.
  for (int i = 0; i < 76; ++i) l += c;
  AjoutLigne(l, "");
}

void TexteGenere::GenBandeau(const std::string& titre, const std::string& c,
                             const std::string& bas) {
  GenTrait(c);
  // With its "Rem ", the title line is 4 + 1 + 33 + 40 + 1 + 1 = 80 columns wide, level with the
  // rules around it.
  GenRem(c + std::string(33, ' ') + KyNbCh::FCG(titre, 40, true) + " " + c, 0, "");
  GenTrait(bas.empty() ? c : bas);
}

void TexteGenere::GenEntete(const std::string& titre, std::string lignes) {
  BracketListService bl;
  GenBandeau(titre, "=", "-");
  GenRem("", 0, "");
  while (bl.NbListe(lignes) > 0) {
    std::string e;
    bl.PremList(lignes, e);
    // Column 0 is given explicitly, as derived columns would push each comment 4 further right
    // than the last.
    GenRem(e, 0, "");
  }
  GenRem("", 0, "");
  GenTrait("=");
}

std::string TexteGenere::Texte() const {
  std::string t;
  for (std::size_t i = 1; i < lignes_.size(); ++i) t += "\r\n" + lignes_[i];
  return t;
}

}  // namespace ky
