// EdtJaMois: the listing of one journal for a month (in date order) or for a range of entries
// (in entry order), with the copy of the movements into the interface buffer, into a report that
// the caller has opened.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

void Anomalie(const std::string& texte) { SystemFileService().Anomalie(texte, "EDTJA", true); }

// The frame of the listing; the heading of ORD tells whether the column is shown.
std::string CadreListe(bool colonne) {
  return std::string("[PS,1,[[NCM,Compte,A,10,G],[DATM,Date/Ana,A,9,G],[ORD,") +
         (colonne ? "Ord  Col" : "Ordre") +
         ",A,8,G],[DOC,Doc/Pièce,A,15,G],[LIB,LIBELLE DE L'ECRITURE,A,40,G],"_cp +
         "[EV,Ech/Val,A,8,G],[@Mouvement,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]]],[D,C]]";
}

const char* const kCadreVentilation =
    "[PS,1,[[NC,Col,A,2,G],[NCM,No Compte,A,10,G],[LIB,NOM DU COMPTE,A,40,G],"
    "[@Mouvement,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]],"
    "[@Solde,[Sens,S,A,2,D],[S,SOLDE,A,16,D]]],[D,C]]";

// The printed form of a date: it fits the 8 cells of Ech/Val and the 9 of Date/Ana.
std::string DateImprimee(const std::string& stockee) {
  DateService ds;
  std::string texte;
  std::int32_t no = 0;
  ds.DateStockNo(stockee, texte, no);
  return TrimBlanksEnd(texte).empty() ? "" : ds.DateCourte(texte);
}

// The absolute value of a balance, 2 decimals, grouped, in w characters.
std::string SoldeFormate(double solde, int w) {
  std::string s;
  KyNbCh::FormNum(solde < 0 ? -solde : solde, 2, w, true, s);
  return s;
}

// A movement's fields, taken from the Ecrit buffers while it is the movement in hand.
struct Mvt {
  std::string journal, ana, compte, date, ordre, mvt, colonne, echeance, nature, sens, piece1,
      piece2;
  double montant = 0;
};

Mvt LitMvt(const CgData& d) {
  const CgBuffers& b = d.buf;
  Mvt m;
  m.journal = b.CODJAM;
  m.ana = b.CAIM;
  m.compte = b.NCM;
  m.date = b.DATM;
  m.ordre = b.ORDM;
  m.mvt = b.NOMVTM;
  m.colonne = b.NOCOLM;
  m.echeance = b.DATEVM;
  m.nature = b.CODNATM;
  m.sens = b.SENSM;
  m.montant = KyNbCh::CVD(b.MTM);
  m.piece1 = b.NOPM;
  m.piece2 = b.ANOPM;
  return m;
}

bool AnaVide(const std::string& ana) { return TrimBlanksEnd(ana).empty(); }

// Mode "I": the movement in hand into the interface buffer.
void CopieTampon(CgData& d, const Mvt& m) {
  DateService ds;
  std::string date, echeance;
  std::int32_t no = 0;
  ds.DateStockNo(m.date, date, no);
  ds.DateStockNo(m.echeance, echeance, no);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), m.compte, d.NF(CgFile::Pc), trouve);
  // An account missing from the chart is copied all the same, with no name.
  std::string nom;
  if (trouve) {
    nom = TrimBlanksEnd(d.buf.NOMPC);
  } else {
    Anomalie(m.compte + " Inconnu pour Intégration"_cp);
  }
  std::string code, titre;
  if (!AnaVide(m.ana) && LectCIAna(d, m.ana, true)) {
    code = TrimBlanksEnd(d.buf.CACG);
    titre = TrimBlanksEnd(d.buf.NACG);
  }
  std::string libelles = ListeLibEcr(d);
  const TampEnrStatut s =
      EnrTampCG(m.journal, m.colonne, date, m.compte, nom, m.nature, m.piece1, m.piece2, libelles,
                m.sens, m.montant, code, titre, TrimBlanksEnd(echeance), "", " ");
  if (!s.Ok()) {
    Anomalie("Mouvement Refusé dans le Fichier d'Interface - "_cp + s.message + " : .." + s.valeur +
             ".. Compte " + m.compte + " Du " + date);
  }
}

// The walk of the listing over one index.
struct Parcours {
  CgData& d;
  CgIndex index;
  std::string mode;
  std::string debut;  // mode "D": the month
  std::int64_t fin;   // mode "O": the last entry
  std::string codja;

  // Whether the movement in the buffers still belongs to the listing.
  bool Dedans() const {
    const CgBuffers& b = d.buf;
    if (b.JALM != "O" || b.CODJAM != codja) return false;
    if (mode == "D") {
      std::string texte;
      std::int32_t no = 0;
      DateService().DateStockNo(b.DATM, texte, no);
      return texte.size() >= 7 && texte.substr(texte.size() - 7) == debut;
    }
    return UnpackOrdMvt(b.ORDM) <= fin;
  }
  bool Suivant() {
    bool trouve = false;
    std::string cle;
    KyBa().SuivCle(d.NBa(index), d.NF(CgFile::Ecrit), trouve, cle);
    return trouve;
  }
  void Precedent() {
    bool trouve = false;
    std::string cle;
    KyBa().PreCle(d.NBa(index), d.NF(CgFile::Ecrit), trouve, cle);
  }
};

// What the listing restores when it ends.
struct Restitution {
  CgData& d;
  std::int32_t pc = 0, anal = 0;
  std::string titre;

  explicit Restitution(CgData& data) : d(data) {
    RecordFileService rf;
    pc = rf.LocFich(d.NF(CgFile::Pc));
    anal = rf.LocFich(d.NF(CgFile::Anal));
    titre = KyDec().NCE();
  }
  ~Restitution() {
    RecordFileService rf;
    KyBa ba;
    if (pc != 0) {
      d.Lire(CgFile::Pc, pc);
      bool trouve = false;
      const std::string ncpc = d.buf.NCPC;
      ba.LectCle(d.NBa(CgIndex::Pc), ncpc, d.NF(CgFile::Pc), trouve);
      if (!trouve) Anomalie(ncpc + " No de Cpt Inconnu A la Restitution");
    }
    if (anal != 0) {
      d.Lire(CgFile::Anal, anal);
      const std::string code = d.buf.CACG;
      if (!TrimBlanksEnd(code).empty()) {
        bool trouve = false;
        ba.LectCle(d.NBa(CgIndex::Ana), code, d.NF(CgFile::Anal), trouve);
        if (!trouve) {
          Anomalie(code + " Code Analytique Inconnu A la Restitution");
        } else {
          LectCIAna(d, d.buf.CAICG, true);
        }
      }
    }
    KyDec().NCE() = titre;
  }
};

// The breakdown by column and account: keys column (2) + account (10), in text order.
using Ventilation = std::map<std::string, std::pair<double, double>>;

// The breakdown after the listing. False when the user abandoned.
bool EdtVentilation(CgData& d, KyImp& imp, const std::string& titre, const Ventilation& v) {
  KyDec kd;
  KyBa ba;
  BracketListService listes;
  std::int32_t colonnes = 0;
  std::string prec;
  for (const auto& [cle, dc] : v) {
    if (cle.substr(0, 2) != prec) ++colonnes;
    prec = cle.substr(0, 2);
  }
  if (kd.LI() + 17 + static_cast<std::int32_t>(v.size()) + 3 * colonnes <= kd.NLI()) {
    imp.SautLigne(2);
  } else {
    imp.SautPage();
  }
  imp.EdtLS("Ventilation des Comptes Par Colonne du " + titre, "MS", true, 0, "Arial");
  imp.CadrEdt(kCadreVentilation);
  if (kd.Abandon()) return false;
  const std::string codja = d.buf.CODJA;
  // The column's sub-total for a free column; the carry of its totals without a line otherwise.
  const auto ferme = [&](const std::string& col) {
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Jac), codja + col, d.NF(CgFile::Jac), trouve);
    if (!trouve) Anomalie(codja + col + " Journ+Col Inconnu");
    if (trouve && d.buf.COLIB == "O") {
      imp.TraitCol("[D,C,Sens,S]", true, false, 0);
      const double solde = KyNbCh::FA(imp.LecTotal("D", 1) - imp.LecTotal("C", 1), 2);
      const std::string sens = KyNbCh::Zero(solde) ? " " : SensMt(solde);
      imp.EdSTotal("[[[NC," + EscapeListText(col) + "],[NCM,TOTAL],[LIB," +
                       EscapeListText(TrimBlanksEnd(d.buf.NOMCOLIB)) + "],[Sens," + sens + "],[S," +
                       SoldeFormate(solde, 15) + "]],[[D,1],[C,1]]]",
                   "+", true, 0);
    } else {
      imp.CumTotal("D", 1, "+");
      imp.CumTotal("C", 1, "+");
    }
    imp.Lvt(1);
  };
  std::string enMain;
  bool dejaUne = false;
  for (const auto& [cle, dc] : v) {
    const std::string col = cle.substr(0, 2);
    const std::string compte = cle.substr(2);
    if (dejaUne && col != enMain) ferme(enMain);
    enMain = col;
    dejaUne = true;
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Pc), compte, d.NF(CgFile::Pc), trouve);
    if (!trouve) Anomalie("Compte Inconnu " + compte);
    imp.ACol("NC", col);
    imp.ACol("NCM", compte);
    imp.ACol("LIB", trouve ? TrimBlanksEnd(d.buf.NOMPC) : "");
    if (!KyNbCh::Zero(dc.first)) imp.AColM("D", dc.first);
    if (!KyNbCh::Zero(dc.second)) imp.AColM("C", dc.second);
    const double solde = KyNbCh::FA(dc.first - dc.second, 2);
    imp.ACol("Sens", KyNbCh::Zero(solde) ? "" : SensMt(solde));
    imp.ACol("S", SoldeFormate(solde, 16));
    imp.Elc();
    if (kd.Abandon()) return false;
  }
  if (dejaUne) ferme(enMain);
  imp.EdtFinCadre("[D,C]", true);
  const double solde = KyNbCh::FA(imp.LecTotal("D", 2) - imp.LecTotal("C", 2), 2);
  std::string texte = SoldeFormate(solde, 15);
  if (!KyNbCh::Zero(solde) && !texte.empty() && texte[0] == ' ') texte[0] = SensMt(solde)[0];
  imp.EdTotal("[[[LIB,CUMULS],[S," + texte + "]],[[D,2],[C,2]]]", "+", true, 0);
  imp.EdtFinCol("[D,C]");
  return true;
}

// The first movement of the listing, its index placed on it: the first of the month in date
// order (mode "D"), the first entry at or after `debut` up to `fin` otherwise. False when there
// is none.
bool PremierMvt(CgData& d, Parcours& p, const std::string& mode, const std::string& debut,
                const std::string& fin) {
  KyBa ba;
  const std::string codja = p.codja;
  bool trouve = false, sup = false;
  if (mode == "D") {
    std::string cle = "O" + codja + DateService().DateTexteStock("01/" + debut);
    ba.RGenCle(d.NBa(CgIndex::Ecrit), cle, d.NF(CgFile::Ecrit), trouve, sup);
    return (trouve || sup) && p.Dedans();
  }
  const std::string td = TrimBlanksEnd(std::string(KyNbCh::FRD(debut)));
  const std::string tf = TrimBlanksEnd(std::string(KyNbCh::FRD(fin)));
  const std::int64_t d0 = td.empty() ? 0 : std::atoll(td.c_str());
  p.fin = tf.empty() ? 0 : std::atoll(tf.c_str());
  // From the first entry at or after the start, so that a start deleted earlier still lists
  // the entries after it.
  std::string cle = codja + editions::OrdrePacke(d0 < 1 ? 1 : d0);
  ba.RGenCle(d.NBa(CgIndex::Ecrno), cle, d.NF(CgFile::Ecrit), trouve, sup);
  return (trouve || sup) && d.buf.CODJAM == codja && p.Dedans();
}

// What the lines printed last showed, so that a value is printed only when it changes.
struct DejaImprime {
  bool premiere = true;
  std::string ordre, date, nature, p1, p2;
};

// The line of an entry that starts: its number, date and nature. False when the user abandoned.
bool TeteEcriture(KyImp& imp, const Mvt& m, const std::string& ordre, DejaImprime& vu) {
  if (!vu.premiere) imp.Lvt(1);
  vu.premiere = false;
  imp.ACol("ORD", ordre);
  imp.ACol("DATM", DateImprimee(m.date));
  imp.ACol("DOC", m.nature);
  imp.Elc();
  if (KyDec().Abandon()) return false;
  vu.ordre = m.ordre;
  vu.date = m.date;
  vu.nature = m.nature;
  vu.p1.clear();
  vu.p2.clear();
  return true;
}

// The following lines of the same entry, account, date and column join the movement in hand,
// their amounts added to `debit` and `credit`; the last of them becomes the movement in hand.
// True when they carry more than one analytic code.
bool RegroupeAna(CgData& d, Parcours& p, Mvt& m, bool copie, double& debit, double& credit) {
  bool plusieursAna = false;
  for (;;) {
    if (!p.Suivant()) break;  // the end of the index: nothing was read
    const CgBuffers& b = d.buf;
    if (b.CODJAM != p.codja || b.NCM != m.compte || b.DATM != m.date || b.ORDM != m.ordre ||
        b.NOCOLM != m.colonne) {
      p.Precedent();
      break;
    }
    const double mt = KyNbCh::CVD(b.MTM);
    if (b.SENSM == "D") {
      debit = KyNbCh::FA(debit + mt, 2);
    } else {
      credit = KyNbCh::FA(credit + mt, 2);
    }
    if (b.CAIM != m.ana) plusieursAna = true;
    if (copie) CopieTampon(d, LitMvt(d));
  }
  const Mvt dernier = LitMvt(d);
  m.mvt = dernier.mvt;
  m.echeance = dernier.echeance;
  m.nature = dernier.nature;
  m.piece1 = dernier.piece1;
  m.piece2 = dernier.piece2;
  return plusieursAna;
}

// Date/Ana: the analytic code on the date already shown, the date when it changes.
std::string DateOuAna(CgData& d, const Mvt& m, bool plusieursAna, DejaImprime& vu) {
  if (!AnaVide(m.ana) && m.date == vu.date) {
    if (plusieursAna) return KyNbCh::FCG("S", 8);
    return LectCIAna(d, m.ana, true) ? d.buf.CACG.substr(0, 8) : "";
  }
  if (m.date != vu.date) {
    vu.date = m.date;
    return DateImprimee(m.date);
  }
  return "";
}

// The nature and piece numbers that change from the lines above, one a line.
std::vector<std::string> Documents(const Mvt& m, DejaImprime& vu) {
  std::vector<std::string> doc;
  const std::string nature = TrimBlanksEnd(m.nature);
  if (!nature.empty() && m.nature != vu.nature) {
    doc.push_back(nature);
    vu.nature = m.nature;
  }
  if (!TrimBlanksEnd(m.piece1).empty() && m.piece1 != vu.p1) {
    doc.push_back(TrimBlanksEnd(m.piece1));
    vu.p1 = m.piece1;
  }
  if (!TrimBlanksEnd(m.piece2).empty() && m.piece2 != vu.p2) {
    doc.push_back(TrimBlanksEnd(m.piece2));
    vu.p2 = m.piece2;
  }
  return doc;
}

// The lines of a movement: its figures on the first, its labels and documents one a line.
// False when the user abandoned.
bool LignesMvt(CgData& d, KyImp& imp, const Mvt& m, const std::string& datm, const std::string& ord,
               const std::vector<std::string>& doc, double debit, double credit) {
  BracketListService listes;
  std::string extra = "[]";
  std::int32_t largeur = 40;
  std::string libelles = LibellesMvt(d, extra, "", largeur, "");
  const std::size_t nLib = static_cast<std::size_t>(listes.NbListe(libelles));
  const std::size_t lignes = std::max<std::size_t>({1, nLib, doc.size()});
  for (std::size_t i = 0; i < lignes; ++i) {
    if (i == 0) {
      imp.ACol("NCM", m.compte);
      imp.ACol("DATM", datm);
      imp.ACol("ORD", ord);
      imp.ACol("EV", DateImprimee(m.echeance));
      if (!KyNbCh::Zero(debit)) imp.AColM("D", debit);
      if (!KyNbCh::Zero(credit)) imp.AColM("C", credit);
    }
    if (i < nLib) {
      std::string l;
      listes.ElemListe(libelles, static_cast<std::int64_t>(i + 1), l);
      imp.ACol("LIB", l);
    }
    if (i < doc.size()) imp.ACol("DOC", doc[i]);
    imp.Elc();
    if (KyDec().Abandon()) return false;
  }
  return true;
}

}  // namespace

void EdtJaMois(CgData& d, const std::string& titre, std::string& mode, const std::string& debut,
               const std::string& fin, bool regroupAna, bool ventilation, bool colonne) {
  KyDec kd;
  KyImp imp;
  Restitution restitution(d);
  bool copie = false;
  if (mode == "I") {
    mode = "O";
    copie = true;
  }
  const std::string codja = d.buf.CODJA;
  Parcours p{d, mode == "D" ? CgIndex::Ecrit : CgIndex::Ecrno, mode, debut, 0, codja};
  bool dedans = PremierMvt(d, p, mode, debut, fin);
  if (!dedans && mode == "D") return;  // no movement in the month: nothing at all
  imp.EdtLS(titre, "PD", false, 0, "Arial");
  kd.NCE() = titre;
  imp.CadrEdt(CadreListe(colonne));
  if (kd.Abandon()) return;

  Ventilation v;
  DejaImprime vu;
  while (dedans) {
    Mvt m = LitMvt(d);
    if (copie) CopieTampon(d, m);
    std::string ordre, numero;
    DecodeOrdMvt(m.ordre, m.mvt, ordre, numero);
    if ((vu.premiere || m.ordre != vu.ordre) && !TeteEcriture(imp, m, ordre, vu)) return;
    double debit = m.sens == "D" ? m.montant : 0;
    double credit = m.sens == "D" ? 0 : m.montant;
    bool plusieursAna = false;
    if (regroupAna && !AnaVide(m.ana)) {
      plusieursAna = RegroupeAna(d, p, m, copie, debit, credit);
      DecodeOrdMvt(m.ordre, m.mvt, ordre, numero);
    }
    if (ventilation) {
      auto& dc = v[m.colonne + m.compte];
      dc.first = KyNbCh::FA(dc.first + debit, 2);
      dc.second = KyNbCh::FA(dc.second + credit, 2);
    }
    const std::string datm = DateOuAna(d, m, plusieursAna, vu);
    std::string ord = KyNbCh::FCD(numero, 5);
    if (colonne) ord = m.colonne + " " + ord;
    const std::vector<std::string> doc = Documents(m, vu);
    if (!LignesMvt(d, imp, m, datm, ord, doc, debit, credit)) return;
    dedans = p.Suivant() && p.Dedans();
  }
  imp.EdtFinCadre("[D,C]", true);
  imp.EdTotal("[[[LIB,CUMULS]],[[D,1],[C,1]]]", "+", true, 0);
  imp.EdtFinCol("[D,C]");
  if (ventilation && !EdtVentilation(d, imp, titre, v)) return;
  imp.SautPage();
}

}  // namespace ky
