// The key grid of the chart-of-accounts screen: the screen's calls passed to the key services,
// an account's key being written in place over its old lines.
#include <memory>

#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"

namespace ky {
namespace {

class GrilleCleAnaComptes : public CgGrilleCleAna {
 public:
  explicit GrilleCleAnaComptes(std::function<CgData&()> data) : data_(std::move(data)) {}
  void ChargeCleAna(CgData& d, const std::string& Code) override { ky::ChargeCleAna(d, Code); }
  void CadreCleAna(std::int16_t Ligne, std::int16_t NbRangs) override {
    ky::CadreCleAna(Ligne, NbRangs);
  }
  void AffCleAna(std::int16_t Premiere, std::int16_t Derniere) override {
    ky::AffCleAna(data_(), Premiere, Derniere);
  }
  void SaiCleAna(const std::string& SensImplicite, std::int16_t& TR) override {
    ky::SaiCleAna(data_(), SensImplicite, TR);
  }
  void EnrCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite) override {
    RemplaceCleAna(d, Code, SensImplicite);
  }
  std::int16_t& NbCleAna() override { return TabCleAna().NbCleAna; }
  void MemCleAna() override { ky::MemCleAna(); }
  void ResCleAna() override { ky::ResCleAna(); }

 private:
  std::function<CgData&()> data_;
};

}  // namespace

void InstalleGrilleCleAna(std::function<CgData&()> data) {
  SetGrilleCleAna(std::make_shared<GrilleCleAnaComptes>(std::move(data)));
}

}  // namespace ky
