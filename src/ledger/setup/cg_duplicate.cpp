// The copy of another company's accounts (DuPc): the source chosen, its ranges, then each chosen
// account written into the target through the target's own handles.
#include "ledger/setup/cg_duplicate.h"

#include <exception>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_display.h"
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

const char* const kTitre = "DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE";

// The company library's member `name` called with one text argument, which it may change.
std::string AppelEnt(const char* name, const std::string& arg) {
  std::vector<Value> w;
  CallByNameV(KyDec().DllEnt(), name, {Value(arg)}, &w);
  return w.empty() ? std::string() : AsText(w[0]);
}

// Makes company `code` current again when the scope is left, however it is left.
class RetourCible {
 public:
  explicit RetourCible(std::string code) : code_(std::move(code)) {}
  ~RetourCible() noexcept(false) {
    if (done_) return;
    if (std::uncaught_exceptions() == pending_) {
      AppelEnt("DeclareEntreprise", code_);
      return;
    }
    try {
      AppelEnt("DeclareEntreprise", code_);
    } catch (...) {
    }
  }
  void Maintenant() {
    AppelEnt("DeclareEntreprise", code_);
    done_ = true;
  }
  RetourCible(const RetourCible&) = delete;
  RetourCible& operator=(const RetourCible&) = delete;

 private:
  std::string code_;
  bool done_ = false;
  int pending_ = std::uncaught_exceptions();
};

}  // namespace

PlanCible PlanCible::De(const CgData& d, const std::string& cp) {
  CgData& m = const_cast<CgData&>(d);
  return {m.NBa(CgIndex::Pc),   m.NBa(CgIndex::Pca), m.NBa(CgIndex::Pct), m.NBa(CgIndex::Pcm),
          m.NBa(CgIndex::Pcma), m.NF(CgFile::Pc),    m.NF(CgFile::Pcm),   cp};
}

std::vector<std::string> CopiePlan(CgData& d, std::string ListeBornages, const PlanCible& cible,
                                   const EntPCSociete& societeCible,
                                   const std::function<void(const std::string&)>& Affiche) {
  RecordFileService rf;
  BracketListService bl;
  KyBa ba;
  CgBuffers& b = d.buf;
  const std::string zero = KyNbCh::MKD(0);
  std::vector<std::string> copies;
  for (const BornageSelection& bornage : BornagesSelection(std::move(ListeBornages))) {
    for (const std::int32_t n : bornage.comptes) {
      // The account as the source stores it, read from the source's own channel.
      std::string rec;
      rf.LireFichier(d.NF(CgFile::Pc), n, rec);
      d.FillFrom(CgFile::Pc, rec);
      std::int32_t e = 0;
      std::int16_t statut = 0;
      ba.Lect(cible.nbaPc, b.NCPC, e, statut);
      if (statut == 0) continue;  // the target's own account stays as it is

      if (Affiche) Affiche("Duplication de " + b.NCPC + " " + b.NOMPC);
      if (!societeCible.GestionAna) b.CPTANA = "N";
      if (!societeCible.GestionBud) b.CPTBUD = "N";
      b.LETFAITPC = "O";
      b.MVTPC = "N";
      b.TOTDPC = b.TOTCPC = b.SOLDEPC = zero;
      b.SENSAN1 = " ";
      b.SOLDEAN1 = zero;
      const std::string copie = d.RecordOf(CgFile::Pc);
      ba.InsP(cible.nbaPc, CgData::Keys(CgIndex::Pc, copie)[0], 0, e);
      rf.EcrireFichier(cible.nfPc, e, copie);
      ba.InsS(cible.nbaPca, CgData::Keys(CgIndex::Pca, copie)[0], e);
      ba.InsS(cible.nbaPct, CgData::Keys(CgIndex::Pct, copie)[0], e);
      const std::string numero = b.NCPC, titre = b.CPTIT;
      CalCumulTitre(d, e, cible.nbaPct, cible.nfPc, cible.nbaPcm, cible.nfPcm, cible.nbaPcma,
                    numero, titre);
      copies.push_back(TrimEnd(numero, kBlankAndControls));
    }
  }
  return copies;
}

void DuPc(CgData& d, const EntPCSociete& societe) {
  KyDec kd;
  KySaisie ks;
  UpdateNotices notices;
  ks.EffaceEcran(false);
  kd.NCE() = kTitre;
  ks.Titre(kd.NCE());
  const std::string kChamps = "[[CNE,CODE OU NOM DE L'ENTREPRISE SOURCE,A,25]]";
  std::string champs = kChamps;
  ks.Mates(champs);
  const ObjectRef ent = kd.DllEnt();
  if (!ent || !ent->HasMember("ConsEnt") || !ent->HasMember("DeclareEntreprise") ||
      !ent->HasMember("MotDePasseAutre")) {
    CgEcran().Message("Information", kd.NCE(),
                      "La consultation des entreprises n'est pas installée : le plan comptable "
                      "d'une autre entreprise ne peut pas être copié."_cp);
    return;
  }

  // The source, never the target itself.
  const std::string cible = TrimEnd(kd.Cp(), kBlankAndControls);
  std::string source;
  for (;;) {
    source = TrimEnd(AppelEnt("ConsEnt", cible), kBlankAndControls);  // the target not proposed
    if (source.empty() || kd.AbandonSaisie()) return;
    ks.ConsDon("CNE", source);
    if (source == cible) {
      CgEcran().Message(
          "Simple", kd.NCE(),
          "L'entreprise Source que vous avez choisie est l'entreprise cible de la duplication");
      continue;
    }
    // Another company's chart is read only with its password (or the master password).
    std::vector<Value> w;
    if (AsBool(CallByNameV(ent, "MotDePasseAutre", {Value(source)}, &w))) break;
    kd.AbandonSaisie() = false;
    CgEcran().Message("Simple", kd.NCE(),
                      "Mot de Passe de l'Entreprise "_cp + source +
                          " Non Donné : son Plan Comptable n'est pas Lu"_cp);
    champs = kChamps;
    ks.Titre(kd.NCE());
    ks.Mates(champs);
  }

  // The target's handles kept, then the source's files declared; the ranges on its chart.
  const PlanCible plan = PlanCible::De(d, cible);
  std::string liste = "[]", options = "[]";
  std::int16_t tr = 0;
  bool bornes = false;
  {
    RetourCible retour(cible);
    AppelEnt("DeclareEntreprise", source);
    d.DeclareFichiersCg();
    bornes = BornesOuSortie(d, kd.NCE(), options, liste, tr);
    retour.Maintenant();
  }
  ks.Titre(kd.NCE());  // the window names the target again
  if (!bornes) return;

  ks.EffaceEcran(false);
  const std::size_t n = CopiePlan(d, liste, plan, societe, [](const std::string& ligne) {
                          CgEcran().AfficheCentre(13, "I", ligne, true);
                        }).size();
  // What was done, in one line.
  CgEcran().Message("Information", kd.NCE(),
                    n == 0 ? "Aucun Compte Copi\xE9 : l'Entreprise " + cible +
                                 " a d\xE9j\xE0 tous les Comptes Choisis"
                           : std::to_string(n) + " Compte(s) Copi\xE9(s) de l'Entreprise " +
                                 source + " sur l'Entreprise " + cible);
}

}  // namespace ky
