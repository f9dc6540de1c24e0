// The company screens on the entry engine: the field edits and messages are called by name on
// a KySaisie object, with the arguments in the engine's order, and the consultation list on the
// company object of the shared context when it has one.
#include <vector>

#include "company/EcranEnt.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

Value Text(const std::string& s) { return Value(s); }
Value Int(std::int64_t n) { return Value(n); }

class EcranSaisie : public EcranEnt {
 public:
  EcranSaisie() : ks_(std::make_shared<KySaisie>()) {}

  void EffaceEcran() override { ks_->EffaceEcran(false); }
  void Titre(const std::string& t) override { ks_->Titre(t); }
  void Mates(const std::string& liste) override { Call("Mates", {Text(liste)}); }

  void MesSD(const std::string& i, const std::string& c, const std::string& mes,
             bool eff_ligne) override {
    Call("MesSD", {Text(i), Text(c), Text(mes), Value(eff_ligne)});
  }
  void MesSR(const std::string& i, const std::string& c, const std::string& mes, bool eff_ligne,
             bool eff_rien) override {
    Call("MesSR", {Text(i), Text(c), Text(mes), Value(eff_ligne), Value(eff_rien)});
  }
  void MesAD(const std::string& i, const std::string& c, const std::string& mes) override {
    Call("MesAD", {Text(i), Text(c), Text(mes)});
  }
  void MesBasEcran(const std::string& c, const std::string& mes) override {
    ks_->MesBasEcran(c, mes);
  }
  void AfficheCentre(std::int32_t l, const std::string& c, const std::string& mes,
                     bool eff_av) override {
    ks_->AfficheCentre(l, c, mes, eff_av);
  }
  std::int16_t NbLigne() override { return ks_->NbLigne(); }

  void Sai(const std::string& i, std::string& val, std::int16_t& tr,
           const std::string& coul) override {
    // I, C, TR, ClavierKY (key interception off), LRacAutoNb (no automatic numbering), Coul.
    std::vector<Value> w =
        Call("Sai", {Text(i), Text(val), Int(tr), Value(false), Text(std::string()), Text(coul)});
    val = AsText(w[1]);
    tr = static_cast<std::int16_t>(AsLong(w[2]));
  }
  void SaiD(const std::string& i, std::string& val, std::int16_t& tr, std::int32_t& o,
            const std::string& coul) override {
    std::vector<Value> w = Call("SaiD", {Text(i), Text(val), Int(tr), Int(o), Text(coul)});
    val = AsText(w[1]);
    tr = static_cast<std::int16_t>(AsLong(w[2]));
    o = static_cast<std::int32_t>(AsLong(w[3]));
  }
  void SaisDon(const std::string& i, std::string& val, std::int16_t& tr, const std::string& ims,
               const std::string& coul) override {
    std::vector<Value> w = Call("SaisDon", {Text(i), Text(val), Int(tr), Text(ims), Int(0),
                                            Text(std::string()), Text(coul)});
    val = AsText(w[1]);
    tr = static_cast<std::int16_t>(AsLong(w[2]));
  }
  void SaiLON(bool& oui, std::int16_t& tr, const std::string& coul) override {
    std::vector<Value> w = Call("SaiLON", {Value(oui), Int(tr), Text(coul)});
    oui = AsBool(w[0]);
    tr = static_cast<std::int16_t>(AsLong(w[1]));
  }
  void ConsDon(const std::string& i, const std::string& val) override {
    Call("ConsDon", {Text(i), Text(val)});
  }

  std::string ConsEnt() override {
    // The consultation list belongs to the company object; until it answers ConsEnt the key
    // chooses nothing.
    ObjectRef ent = KyDec().DllEnt();
    if (!ent || !ent->HasMember("ConsEnt")) return {};
    std::vector<Value> w;
    CallByNameV(ent, "ConsEnt", {Text(std::string())}, &w);
    return w.empty() ? std::string() : AsText(w[0]);
  }

 private:
  std::vector<Value> Call(std::string_view name, std::vector<Value> args) {
    std::vector<Value> written;
    CallByNameV(ks_, name, std::move(args), &written);
    return written;
  }

  std::shared_ptr<KySaisie> ks_;
};

}  // namespace

std::unique_ptr<EcranEnt> NouvelEcranSaisie() { return std::make_unique<EcranSaisie>(); }

}  // namespace ky
