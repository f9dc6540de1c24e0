// The company screens on the entry engine of the main window, and the consultation list on the
// company object of the shared context.
#include <vector>

#include "company/EcranEnt.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

class EcranSaisie : public EcranEnt {
 public:
  EcranSaisie() : ks_(std::make_shared<KySaisie>()) {}

  void EffaceEcran() override { ks_->EffaceEcran(false); }
  void Titre(const std::string& t) override { ks_->Titre(t); }
  void Mates(const std::string& liste) override {
    std::string l = liste;  // the engine consumes its list
    ks_->Mates(l);
  }

  void MesSD(const std::string& i, const std::string& c, const std::string& mes,
             bool eff_ligne) override {
    ks_->MesSD(i, c, mes, eff_ligne);
  }
  void MesSR(const std::string& i, const std::string& c, const std::string& mes, bool eff_ligne,
             bool eff_rien) override {
    ks_->MesSR(i, c, mes, eff_ligne, eff_rien);
  }
  void MesAD(const std::string& i, const std::string& c, const std::string& mes) override {
    ks_->MesAD(i, c, mes);
  }
  void MesBasEcran(const std::string& c, const std::string& mes) override {
    ks_->MesBasEcran(c, mes);
  }
  void AfficheCentre(std::int32_t l, const std::string& c, const std::string& mes,
                     bool eff_av) override {
    ks_->AfficheCentre(l, c, mes, eff_av);
  }
  std::int16_t NbLigne() override { return ks_->NbLigne(); }
  void MotifRefus(const std::string& motif) override { ks_->MotifRefus(motif); }

  // Fields are edited without key interception and without automatic numbering.
  void Sai(const std::string& i, std::string& val, std::int16_t& tr,
           const std::string& coul) override {
    ks_->Sai(i, val, tr, false, "[]", coul);
  }
  void SaiD(const std::string& i, std::string& val, std::int16_t& tr, std::int32_t& o,
            const std::string& coul) override {
    ks_->SaiD(i, val, tr, o, coul);
  }
  void SaisDon(const std::string& i, std::string& val, std::int16_t& tr, const std::string& ims,
               const std::string& coul) override {
    ks_->SaisDon(i, val, tr, ims, nullptr, "[]", coul);
  }
  void SaiLON(bool& oui, std::int16_t& tr, const std::string& coul) override {
    ks_->SaiLON(oui, tr, coul);
  }
  void ConsDon(const std::string& i, const std::string& val) override { ks_->ConsDon(i, val); }

  std::string ConsEnt() override {
    // The consultation list belongs to the company object of the shared context.
    ObjectRef ent = KyDec().DllEnt();
    if (!ent || !ent->HasMember("ConsEnt")) return {};
    std::vector<Value> w;
    CallByNameV(ent, "ConsEnt", {Value(std::string())}, &w);
    return w.empty() ? std::string() : AsText(w[0]);
  }

 private:
  std::shared_ptr<KySaisie> ks_;
};

}  // namespace

std::unique_ptr<EcranEnt> NouvelEcranSaisie() { return std::make_unique<EcranSaisie>(); }

}  // namespace ky
