// The evaluation of a column's amount formula over the entry in progress, and the question of
// its amount MT on the entry screen.
#include "ledger/entry/formulas/cg_formulas.h"

#include <algorithm>
#include <optional>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The order number as a movement's order field holds it (3 bytes, most significant first).
std::string OrdrePacke(const std::string& ordre) {
  // CodeOrdMvt handles an order and a movement number together; only the order is wanted here, so
  // movement "0" is passed and what comes back in mvt is dropped.
  std::string packe(3, ' '), mvt;
  CodeOrdMvt(ordre, "0", packe, mvt);
  return packe;
}

// The text typed for MT as an amount of at most 2 decimals ("," or "." as the decimal point,
// blanks between groups, at most 13 integer digits); false otherwise. An empty text is 0.
bool LitMT(const std::string& saisi, std::string& nombre) {
  nombre.clear();
  for (char c : Trim(saisi)) {
    // Blanks go and a comma becomes a point before the check, so "1 234,5" is tested as "1234.5".
    if (c != ' ') nombre += c == ',' ? '.' : c;
  }
  if (nombre.empty()) {
    nombre = "0";
    return true;
  }
  std::int64_t centimes = 0;
  // The value in cents serves only the check; the caller goes on with the text left in `nombre`.
  return LitCentimes(nombre, centimes, FormeMontant::Fichier) == LectureMontant::Ok;
}

// MT asked in the amount field of the entry screen, the formula beside it.
class QuestionMTEcran : public QuestionMT {
 public:
  std::int16_t Demande(const std::string& formule, std::string& saisi) override {
    KySaisie ks;
    ks.MesSD("MTM", "N", formule, false);
    std::int16_t tr = 0;
    ks.Sai("MTM", saisi, tr, false, "[]", "B");
    return tr;
  }
};

}  // namespace

ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro) {
  QuestionMTEcran ecran;
  return CalFormule(d, code, ordre, formule, euro, ecran);
}

ResultatFormule CalFormule(CgData& d, const std::string& code, const std::string& ordre,
                           const std::string& formule, bool euro, QuestionMT& question) {
  ResultatFormule r;
  KyDec kd;
  r.touche = kd.CR();
  BracketListService listes;

  std::string reecrit = formule;
  bool estNombre = false, valide = false;
  std::string message, jetons;
  VerifFormule(d, code, reecrit, estNombre, valide, message, jetons);
  if (!valide) {
    SystemFileService().Anomalie(formule + " Syntaxiquement Incorrect", "ARGCAL", true);
  }
  // A plain number needs no evaluation: its text is returned as written, and `complet` keeps its
  // initial true.
  if (estNombre) {
    r.resultat = formule;
    r.expression = formule;
    return r;
  }

  const std::string journal = KyNbCh::FCG(code, CgLargeur::CODJA);
  std::string valeursListe = "[]";
  int nd = 0;
  std::int32_t k = 0;
  std::string l = jetons;
  while (listes.NbListe(l) > 0) {
    const std::string j = listes.PreList(l);
    ++k;
    // Operands and operators alternate from k = 1, so an even k is an operator, copied as it
    // stands. With "MT / 3", MT is k = 1, "/" is k = 2 and 3 is k = 3.
    if (k % 2 == 0) {
      listes.AdjQList(valeursListe, j);
      r.expression += " " + j;
      // nd collects the largest number of decimals among the operands, and a division raises it to
      // at least 2. For "12.5 / 4" it goes from 1 to 2 at the "/" and stays there.
      if (j == "/" && nd < 2) nd = 2;
      continue;
    }
    std::optional<std::string> valeur;
    bool num = false;
    std::string n;
    EstNumFormule(j, num, n);
    if (num) {
      valeur = n;
    } else if (EstMtFormule(j)) {
      for (;;) {
        std::string saisi = "0";
        const std::int16_t tr = question.Demande(reecrit, saisi);
        // Key and typed text are stored before the tests, so the caller gets them even when the
        // amount was abandoned. An exit key leaves `valeur` empty; a refused text starts the loop
        // again with "0" proposed.
        r.touche = tr;
        r.montantSaisi = saisi;
        if (EstSortie(tr)) break;
        std::string nombre;
        if (!LitMT(saisi, nombre)) continue;
        valeur = CalculeFormule(nombre, 2);
        break;
      }
    } else if (EstColFormule(j)) {
      const std::string col = ColonneFormule(j);
      // The journal code at its fixed width followed by the packed order is the prefix shared by
      // the entry's movements in Ecrno. This overwrites ORDM, and the reads below load each
      // movement into the same Ecrit buffers, so a caller must not count on their earlier
      // contents.
      d.buf.ORDM = OrdrePacke(ordre);
      std::string numeros;
      KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrno), journal + d.buf.ORDM, numeros, false);
      RecordFileService rf;
      double total = 0;
      bool trouve = false;
      std::string nl = numeros;
      while (listes.NbListe(nl) > 0) {
        rf.LireEnr(d.NF(CgFile::Ecrit), std::stoi(listes.PreList(nl)));
        if (d.buf.NOCOLM != col) continue;
        trouve = true;
        const double mt = KyNbCh::CVD(euro ? d.buf.MTDEVM : d.buf.MTM);
        total = SommeSens(total, d.buf.SENSM, mt);
      }
      // `trouve` separates a column with no movement, which leaves the operand without a value,
      // from one whose movements cancel out, which gives a true zero.
      if (trouve) {
        std::string texte;
        // The sign of the total is dropped: -150 enters the formula as 150.
        KyNbCh::ChaiNum(total < 0 ? -total : total, 2, texte);
        valeur = texte;
      }
    }
    if (valeur) {
      listes.AdjQList(valeursListe, *valeur);
      nd = std::max(nd, KyNbCh::NbDec(*valeur));
    } else {
      // The operand's own text holds its place, so the expression shows what is lacking. The loop
      // still goes on, and a later MT is asked even though the result will be incomplete.
      listes.AdjQList(valeursListe, j);
      r.complet = false;
    }
    r.expression += (k == 1 ? "" : " ") + (valeur ? *valeur : j);
  }
  // An incomplete list still contains operand names instead of numbers, so it is not evaluated;
  // callers must look at `complet` to tell this "0" from a computed one.
  r.resultat = r.complet ? EvalueGaucheDroite(valeursListe, nd) : std::string("0");
  return r;
}

}  // namespace ky
