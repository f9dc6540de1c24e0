// A bank's parameters as the statement reading takes them from its IB record, their check, and
// the context of the current company: the bank's keyword rules and the chart of accounts.
#include <cstdlib>
#include <map>
#include <memory>

#include "ledger/core/CgData.h"
#include "ledger/interface/bank/bank.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

std::int32_t Entier(const std::string& s) {
  const std::string t = Trim(s);
  if (t.empty()) return 0;
  return static_cast<std::int32_t>(std::strtol(t.c_str(), nullptr, 10));
}

// A rate written with at most 2 decimals ("20", "20.00", "5,5") in hundredths of a percent.
std::int64_t Taux(const std::string& s) {
  std::string t = Trim(s);
  for (char& ch : t) {
    if (ch == ',') ch = '.';
  }
  const double v = std::strtod(t.c_str(), nullptr);
  return static_cast<std::int64_t>(v * 100 + (v >= 0 ? 0.5 : -0.5));
}

}  // namespace

const std::string& kTexteIncompatibiliteBQ =
    "Le Separateur @,@ Pose un Pb Choisissez Plutot un @;@ ou Contactez Quorvane"_cp;

ParamsBanque ParamsDuTampon(const CgData& d) {
  const CgBuffers& b = d.buf;
  ParamsBanque p;
  p.CBQ = FitLeft(TrimEnd(b.CBQ), 6);
  p.NCBQ = Trim(b.NCBQ);
  p.TypFBQ = Trim(b.TypFBQ);
  p.SepBQ = Trim(b.SepBQ);
  p.NoLDebBQ = Entier(b.NoLDebBQ);
  p.SLBQ = b.SLBQ == "O";
  p.SepMtBQ = Trim(b.SepMtBQ);
  p.ColDateBQ = Entier(b.ColDateBQ);
  p.ColDateValBQ = Entier(b.ColDateValBQ);
  p.ColLibBQ = Entier(b.ColLibBQ);
  p.LibDetBQ = Entier(b.LibDetBQ);
  p.FusLibDetBQ = b.FusLibDetBQ == "O";
  p.DCSepBQ = b.DCSepBQ == "O";
  p.DebNegBQ = b.DebNegBQ == "O";
  p.ColMtsOuDebBQ = Entier(b.ColMtsOuDebBQ);
  p.ColCredBQ = Entier(b.ColCredBQ);
  p.CalTvaBQ = b.CalTvaBQ == "O";
  p.NCTvaBSBQ = Trim(b.NCTvaBSBQ);
  p.NCTvaImmoBQ = Trim(b.NCTvaImmoBQ);
  p.TNBQ = Taux(b.TNBQ);
  p.TRBQ = Taux(b.TRBQ);
  p.NbLFinFichBQ = Entier(b.NbLFinFichBQ);
  p.RepFichBQ = Trim(b.RepFichBQ);
  // A blank flag (a record older than the field) reads as the screen's default, "O".
  p.DatExtLibBQ = b.DatExtLibBQ != "N";
  p.SepDatExtLibBQ = Trim(b.SepDatExtLibBQ);
  p.AnDatExtLibBQ = b.AnDatExtLibBQ != "N";
  p.Rech401DebBQ = b.Rech401DebBQ != "N";
  p.Rech411CredBQ = b.Rech411CredBQ != "N";
  return p;
}

std::string SeparateurColonnes(const ParamsBanque& p) {
  const std::string s = Trim(p.SepBQ);
  if (s == "T" || s == "t") return "\t";
  return s;
}

std::string ControleParamsBanque(const ParamsBanque& p) {
  const std::string sep = SeparateurColonnes(p);
  if (sep.empty())
    return "Le Separateur de Colonnes est Vide : Indiquez-le dans les Parametres de la Banque"_cp;
  const std::string dec = Trim(p.SepMtBQ);
  if (dec != "," && dec != ".") return "Separateur des Decimales Incorrect (. ou ,)"_cp;
  if (sep == dec) return kTexteIncompatibiliteBQ;
  if (p.NCBQ.empty()) return "No de Compte de la Banque Absent des Parametres"_cp;
  if (p.ColDateBQ <= 0 || p.ColLibBQ <= 0 || p.ColMtsOuDebBQ <= 0 ||
      (p.DCSepBQ && p.ColCredBQ <= 0)) {
    return "Colonnes de la Date, du Libelle ou des Montants non Indiquees dans les Parametres"_cp;
  }
  if (p.NoLDebBQ < 0 || p.NbLFinFichBQ < 0)
    return "Numeros de Lignes Negatifs dans les Parametres"_cp;
  return "";
}

std::vector<RegleBQ> ReglesBanque(CgData& d, const std::string& CBQ) {
  std::vector<RegleBQ> regles;
  BracketListService bl;
  std::string liste;
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::EIB), FitLeft(CBQ, 6), liste, false);
  const std::int32_t n = bl.NbListe(liste);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no;
    bl.ElemListe(liste, i, no);
    d.Lire(CgFile::EIB, std::atoi(no.c_str()));
    RegleBQ r;
    r.NoEBQ = d.buf.NoEBQ;
    r.MotsEIB = Trim(d.buf.MotsEIB);
    r.SupMotsEIB = d.buf.SupMotsEIB == "O";
    r.SupSuiteMotsEIB = d.buf.SupSuiteMotsEIB == "O";
    r.CNatDocEIB = Trim(d.buf.CNatDocEIB);
    r.NCEIB = Trim(d.buf.NCEIB);
    r.LibSubEIB = Trim(d.buf.LibSubEIB);
    regles.push_back(std::move(r));
  }
  return regles;
}

BanqueContexte ContexteBanque(CgData& d, const std::string& tag) {
  BanqueContexte c;
  KyDec kd;
  c.banque = ParamsDuTampon(d);
  c.regles = ReglesBanque(d, c.banque.CBQ);
  c.debutExer = std::atoi(kd.ODebExer().c_str());
  c.finExer = std::atoi(kd.OFinExer().c_str());
  // An account found is looked up once (the chart does not lose accounts during a run); one not
  // found is looked for again each time (the grid may create it) and recorded once.
  auto vus = std::make_shared<std::map<std::string, CompteBQ>>();
  auto inconnus = std::make_shared<std::map<std::string, bool>>();
  c.compte = [&d, vus, inconnus, tag](const std::string& no) {
    const auto it = vus->find(no);
    if (it != vus->end()) return it->second;
    CompteBQ r;
    bool trouve = false;
    if (no.size() <= 10) {
      KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(no, 10), d.NF(CgFile::Pc), trouve);
    }
    if (trouve) {
      r.trouve = true;
      r.nom = d.buf.NOMPC;
      r.codeTva = TrimEnd(d.buf.CodeTva);
      vus->emplace(no, r);
    } else if (inconnus->emplace(no, true).second) {
      SystemFileService().Anomalie(no + " Inconnu ", tag, true);
    }
    return r;
  };
  // The accounts of a root, read once per run.
  auto racines =
      std::make_shared<std::map<std::string, std::vector<std::pair<std::string, std::string>>>>();
  c.comptesRacine = [&d, racines](const std::string& racine) {
    const auto it = racines->find(racine);
    if (it != racines->end()) return it->second;
    std::vector<std::pair<std::string, std::string>> r;
    BracketListService bl;
    std::string liste;
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Pc), racine, liste, false);
    while (bl.NbListe(liste) > 0) {
      d.Lire(CgFile::Pc, std::atoi(bl.PreList(liste).c_str()));
      if (d.buf.CPTIT == "O") continue;  // a title account takes no movement
      r.emplace_back(Trim(d.buf.NCPC), Trim(d.buf.NOMPC));
    }
    racines->emplace(racine, r);
    return r;
  };
  return c;
}

}  // namespace ky
