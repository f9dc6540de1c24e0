// The members of the record-file service that other libraries call by name.
#include "platform/records/RecordFileService.h"

namespace ky {

namespace {

std::int16_t Ch(const Value& v) { return static_cast<std::int16_t>(AsLong(v)); }
std::int32_t Num(const Value& v) { return static_cast<std::int32_t>(AsLong(v)); }

void Need(std::span<Value> args, std::size_t n, const char* who) {
  if (args.size() < n) {
    throw KyError(kErrBadArgument, "Argument manquant", who);
  }
}

MemberTable BuildMembers() {
  using R = RecordFileService;
  MemberTable t;
  t.Method<R>("FermeTout", [](R& r, std::span<Value>) -> Value {
    r.FermeTout();
    return {};
  });
  t.Method<R>("FermeCanaux", [](R& r, std::span<Value>) -> Value {
    r.FermeCanaux();
    return {};
  });
  t.Method<R>("FinCanaux", [](R& r, std::span<Value> a) -> Value {
    r.FinCanaux(!a.empty() && AsBool(a[0]));
    return {};
  });
  t.Method<R>("CloDonnee", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "CloDonnee");
    r.CloDonnee(Ch(a[0]));
    return {};
  });
  t.Method<R>("LireEnr", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "LireEnr");
    r.LireEnr(Ch(a[0]), Num(a[1]));
    return {};
  });
  t.Method<R>("EcrireEnr", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "EcrireEnr");
    r.EcrireEnr(Ch(a[0]), Num(a[1]));
    return {};
  });
  t.Method<R>("LireFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 3, "LireFichier");
    std::string t;
    r.LireFichier(Ch(a[0]), Num(a[1]), t);
    a[2] = t;
    return {};
  });
  t.Method<R>("EcrireFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 3, "EcrireFichier");
    r.EcrireFichier(Ch(a[0]), Num(a[1]), AsText(a[2]));
    return {};
  });
  t.Method<R>("LireBloc", [](R& r, std::span<Value> a) -> Value {
    Need(a, 3, "LireBloc");
    std::string b;
    r.LireBloc(Ch(a[0]), Num(a[1]), b);
    a[2] = std::move(b);
    return {};
  });
  t.Method<R>("EcrireBloc", [](R& r, std::span<Value> a) -> Value {
    Need(a, 3, "EcrireBloc");
    r.EcrireBloc(Ch(a[0]), Num(a[1]), AsText(a[2]));
    return {};
  });
  t.Method<R>("LocFich", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "LocFich");
    return static_cast<std::int64_t>(r.LocFich(Ch(a[0])));
  });
  t.Method<R>("LongEnr", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "LongEnr");
    return static_cast<std::int64_t>(r.LongEnr(Ch(a[0])));
  });
  t.Method<R>("NbEnr", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "NbEnr");
    return static_cast<std::int64_t>(r.NbEnr(Ch(a[0])));
  });
  t.Method<R>("ExisteFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ExisteFichier");
    return r.ExisteFichier(AsText(a[0]));
  });
  t.Method<R>("ExisteRep", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ExisteRep");
    return r.ExisteRep(AsText(a[0]));
  });
  return t;
}

}  // namespace

const MemberTable& RecordFileService::Members() const {
  static const MemberTable members = BuildMembers();
  return members;
}

}  // namespace ky
