// The fee call of one account: its tariffs read in list order, their amounts brought back to
// excluding VAT, the VAT bases summed per code in order of first appearance, and the movement
// lines with their packed labels.
#include "ledger/letters/fees/cotisations.h"

#include <cmath>
#include <cstdlib>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr char kTag[] = "CALCOT";
constexpr char kSansAnalytique[] = "  ";  // an internal code is binary: blank means two blanks

double Val(const std::string& s) { return std::strtod(KyNbCh::Net(s).c_str(), nullptr); }

// A number as the call writes it: 2 decimals, "." as decimal point.
std::string Texte2(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

struct CodeTva {
  std::string code, taux, compte, nom;
  std::string base = "0";
};

LigneCot Ligne(const std::string& C, const std::string& N, const std::string& NC) {
  LigneCot l;
  l.C = C;
  l.N = N;
  l.NC = NC;
  return l;
}

void Anomalie(AppelCompte& a, const std::string& texte) {
  SystemFileService().Anomalie(texte, kTag, true);
  a.anomalies.push_back(texte);
}

// A pair of lines with one label list; a zero amount writes nothing.
void Paire(AppelCompte& a, LigneCot l1, LigneCot l2, double montant, const std::string& LL) {
  if (KyNbCh::Zero(montant, 2)) return;
  const std::string sens = montant > 0 ? "D" : "C";
  l1.M = l2.M = std::fabs(montant);
  l1.LL = l2.LL = LL;
  l1.S = l1.C == " 1" ? sens : SensInverse(sens);
  l2.S = l2.C == " 1" ? sens : SensInverse(sens);
  a.lignes.push_back(std::move(l1));
  a.lignes.push_back(std::move(l2));
}

}  // namespace

std::string PaqueteLibellesCot(const std::vector<std::string>& elements) {
  BracketListService bl;
  std::string lignes = "[]";
  std::string courante;
  auto sort = [&] {
    const std::string l = KyNbCh::Net(courante);
    if (!l.empty()) bl.AdjQList(lignes, l);
    courante.clear();
  };
  for (const std::string& e : elements) {
    if (courante.size() + e.size() + 1 > 40) sort();
    courante += e + " ";
  }
  sort();
  return lignes;
}

AppelCompte CalCotCompte(CgData& d, const std::string& LISTAR) {
  AppelCompte a;
  KyBa ba;
  BracketListService bl;
  CgBuffers& b = d.buf;
  const std::string ncpc = b.NCPC, nompc = b.NOMPC;
  std::vector<CodeTva> tva;
  const std::string liste = KyNbCh::Net(LISTAR);
  const std::int32_t n = bl.NbListe(liste);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string code;
    bl.ElemListe(liste, i, code);
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Tarif), FitLeft(code, 10), d.NF(CgFile::Tarif), trouve);
    if (!trouve) {
      Anomalie(a, KyNbCh::Net(code) + " Inconnu dans TARIF.DAT");
      continue;
    }
    const std::string nomtar1 = b.NOMTAR1, nomtar2 = b.NOMTAR2, cptar = b.CPTAR;
    const std::string caitar = b.CAITAR, codtva = KyNbCh::Net(b.CODTVATAR);
    double montant = Val(b.MTAR);
    CodeTva* t = nullptr;
    if (!codtva.empty()) {
      for (CodeTva& c : tva) {
        if (c.code == codtva) t = &c;
      }
      if (t == nullptr) {
        ba.LectCle(d.NBa(CgIndex::Tva), FitLeft(codtva, 6), d.NF(CgFile::Tva), trouve);
        if (!trouve) {
          // Never another code's rate or account: the tariff is left out.
          Anomalie(a, codtva + " Inconnu dans TVA.DAT");
          continue;
        }
        tva.push_back(
            {codtva, KyNbCh::Net(b.TAUXTVA), KyNbCh::Net(b.CPTVA), KyNbCh::Net(b.NOMTVA)});
        t = &tva.back();
      }
      montant = Val(Texte2(montant * 100 / (100 + Val(t->taux))));
      t->base = Texte2(Val(t->base) + montant);
    }
    std::vector<std::string> libelles = {KyNbCh::Net(nompc), KyNbCh::Net(nomtar1)};
    if (t != nullptr) libelles.push_back("TVA " + t->taux + "%");
    if (!KyNbCh::Net(nomtar2).empty()) libelles.push_back(KyNbCh::Net(nomtar2));
    LigneCot client = Ligne(" 1", ncpc, nompc);
    LigneCot produit = Ligne(" 3", cptar, nomtar1);
    if (caitar.size() == 2 && caitar != kSansAnalytique) {
      if (LectCIAna(d, caitar, true)) {
        produit.A = b.CACG;
        produit.NA = b.NACG;
      }
    }
    Paire(a, client, produit, montant, PaqueteLibellesCot(libelles));
  }
  for (const CodeTva& t : tva) {
    const std::string LL =
        PaqueteLibellesCot({KyNbCh::Net(nompc), "Base TVA " + t.base + " Taux " + t.taux + "%"});
    const double montant = KyNbCh::FA(Val(t.base) * Val(t.taux) / 100, 2);
    Paire(a, Ligne(" 2", t.compte, t.nom), Ligne(" 1", ncpc, nompc), montant, LL);
  }
  return a;
}

}  // namespace ky
