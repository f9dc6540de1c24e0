// The members of the system-file service called by name. Arguments given by reference are
// written back; numbers may come as texts written with "." or ",".
#include <span>

#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky {
namespace {

using Args = std::span<Value>;
using Svc = SystemFileService;

// Must come before any a[i], since indexing a span is not checked. Surplus arguments are accepted
// and ignored.
void Need(Args a, std::size_t n, const char* name) {
  if (a.size() < n) {
    throw KyError(450, "Nombre d'arguments incorrect"_cp, std::string("SystemFileService.") + name);
  }
}

// A missing argument reads as an empty text, so optional ones need no test of their own.
std::string Text(Args a, std::size_t i) { return i < a.size() ? AsText(a[i]) : std::string(); }

// Text goes through ParseSingle, so "1,5" and "1.5" both give 1.5; other values are narrowed from
// double.
float Single(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return sysfile::ParseSingle(*s);
  return static_cast<float>(AsDouble(v));
}

// Text is rounded to the nearest whole number, halves to even: "2,5" gives 2 and "3,5" gives 4.
// Text without a number gives 0, which matches no company since record numbers start at 1.
std::int32_t Long(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return sysfile::ParseLong(*s);
  return static_cast<std::int32_t>(AsLong(v));
}

// The system parameters of KYWin.dat.
void AddParameters(MemberTable& t) {
  // Argument 0 goes in and arguments 1 to 9 come back. The span refers to the caller's values, so
  // assigning to them is what returns the results; if the read raises an error, none has been
  // changed yet.
  t.Method<Svc>("LireParSyst", [](Svc& s, Args a) {
    Need(a, 10, "LireParSyst");
    SystemParameters p = s.LireParSyst(Text(a, 0));
    a[1] = p.ra;
    a[2] = p.rf;
    a[3] = p.ce;
    a[4] = static_cast<double>(p.tp);
    a[5] = std::int64_t{p.npiaa};
    a[6] = std::int64_t{p.tas};
    a[7] = p.cas;
    a[8] = p.nas;
    a[9] = static_cast<double>(p.mgi);
    return Value{};
  });
  t.Method<Svc>("EcrireParSyst", [](Svc& s, Args a) {
    Need(a, 10, "EcrireParSyst");
    // The braces fill SystemParameters by position, so arguments 1 to 9 must keep the order
    // LireParSyst uses to return them.
    s.EcrireParSyst(Text(a, 0),
                    SystemParameters{Text(a, 1), Text(a, 2), Text(a, 3), Single(a[4]), Long(a[5]),
                                     Long(a[6]), Text(a, 7), Text(a, 8), Single(a[9])});
    return Value{};
  });
  t.Method<Svc>("ChargeParSyst", [](Svc& s, Args) {
    s.ChargeParSyst();
    return Value{};
  });
}

// Company records: found, read, written, removed, listed.
void AddCompanies(MemberTable& t) {
  // A true result also means that the company is now loaded in the shared context.
  t.Method<Svc>("ExisteEnt", [](Svc& s, Args a) {
    Need(a, 1, "ExisteEnt");
    return Value(s.ExisteEnt(Text(a, 0)));
  });
  t.Method<Svc>("RechNomEnt", [](Svc& s, Args a) {
    Need(a, 1, "RechNomEnt");
    return Value(s.RechNomEnt(Text(a, 0)));
  });
  t.Method<Svc>("NoEnrEnt", [](Svc& s, Args) { return Value(std::int64_t{s.NoEnrEnt()}); });
  t.Method<Svc>("LireEntNo", [](Svc& s, Args a) {
    Need(a, 1, "LireEntNo");
    return Value(s.LireEntNo(Long(a[0])));
  });
  // The nine texts follow the parameter order of EcrireEnt. The record number is not among them:
  // the caller gets it afterwards from NoEnrEnt.
  t.Method<Svc>("EcrireEnt", [](Svc& s, Args a) {
    Need(a, 9, "EcrireEnt");
    s.EcrireEnt(Text(a, 0), Text(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Text(a, 5), Text(a, 6),
                Text(a, 7), Text(a, 8));
    return Value{};
  });
  // The removal is only held back here; a following EcrireEnt, SynchroSysteme or company lookup
  // carries it out.
  t.Method<Svc>("SupEnt", [](Svc& s, Args a) {
    Need(a, 1, "SupEnt");
    s.SupEnt(Long(a[0]));
    return Value{};
  });
  t.Method<Svc>("ListeEnts", [](Svc& s, Args) { return Value(s.ListeEnts()); });
  t.Method<Svc>("ExerciceEnt", [](Svc& s, Args a) {
    Need(a, 2, "ExerciceEnt");
    s.ExerciceEnt(Text(a, 0), Text(a, 1));
    return Value{};
  });
  // Calls the free function of the same name, so neither the service object nor the company
  // register is involved.
  t.Method<Svc>("VerifMotDePasse", [](Svc&, Args a) {
    Need(a, 2, "VerifMotDePasse");
    return Value(VerifMotDePasse(Text(a, 0), Text(a, 1)));
  });
}

// The company under way and the run's state.
void AddContext(MemberTable& t) {
  t.Method<Svc>("ChangeEnt", [](Svc& s, Args) {
    s.ChangeEnt();
    return Value{};
  });
  t.Method<Svc>("ActualiseEnt", [](Svc& s, Args) {
    s.ActualiseEnt();
    return Value{};
  });
  t.Method<Svc>("SynchroSysteme", [](Svc& s, Args) {
    s.SynchroSysteme();
    return Value{};
  });
  t.Method<Svc>("ReinitSysteme", [](Svc& s, Args) {
    s.ReinitSysteme();
    return Value{};
  });
  // The flag cannot be passed by name; the default in the method's declaration applies.
  t.Method<Svc>("EntCourante", [](Svc& s, Args) { return Value(s.EntCourante()); });
  t.Method<Svc>("SepCsv", [](Svc& s, Args) { return Value(s.SepCsv()); });
}

// The start and end notices of updating programs, the end of a rebuild, the anomaly log.
void AddNotices(MemberTable& t) {
  // Calls nest, and each needs its own DeMarquer: after two starts, the first end only lowers the
  // depth and the mark file stays.
  t.Method<Svc>("Marquer", [](Svc& s, Args) {
    s.Marquer();
    return Value{};
  });
  t.Method<Svc>("DeMarquer", [](Svc& s, Args) {
    s.DeMarquer();
    return Value{};
  });
  t.Method<Svc>("FinRecons", [](Svc& s, Args) {
    s.FinRecons();
    return Value{};
  });
  t.Method<Svc>("Anomalie", [](Svc& s, Args a) {
    Need(a, 1, "Anomalie");
    // Only the text is required. A missing tag is empty and a missing third argument means not
    // signalled; the size is tested first so that a[2] is not read when absent.
    s.Anomalie(Text(a, 0), Text(a, 1), a.size() > 2 && AsBool(a[2]));
    return Value{};
  });
}

}  // namespace

const MemberTable& SystemFileService::Members() const {
  // Built once, at the first call, then shared by all service objects. This works because the
  // handlers capture nothing and receive the service as an argument. A new member can be called by
  // name only after one of these Add functions registers it.
  static const MemberTable table = [] {
    MemberTable t;
    AddParameters(t);
    AddCompanies(t);
    AddContext(t);
    AddNotices(t);
    return t;
  }();
  return table;
}

}  // namespace ky
