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

// The end of the channels and of the update under way; the close of one data file.
void AddEndMembers(MemberTable& t) {
  using R = RecordFileService;
  t.Method<R>("FermeTout", [](R& r, std::span<Value>) -> Value {
    r.FermeTout();
    return {};
  });
  t.Method<R>("AbandonneMaj", [](R&, std::span<Value>) -> Value {
    R::AbandonneMaj();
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
}

// Records and blocks read and written by number, and what a channel says of its file.
void AddUnitMembers(MemberTable& t) {
  using R = RecordFileService;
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
}

// Files and folders looked for; data and index files declared and opened on channels.
void AddDeclarationMembers(MemberTable& t) {
  using R = RecordFileService;
  t.Method<R>("ExisteFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ExisteFichier");
    return r.ExisteFichier(AsText(a[0]));
  });
  t.Method<R>("ExisteRep", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ExisteRep");
    return r.ExisteRep(AsText(a[0]));
  });
  t.Method<R>("Donnee", [](R& r, std::span<Value> a) -> Value {
    Need(a, 4, "Donnee");
    std::int16_t c = 0;
    r.Donnee(AsBool(a[0]), AsText(a[1]), Num(a[2]), c, a.size() > 4 ? AsObject(a[4]) : nullptr,
             a.size() > 5 ? AsText(a[5]) : std::string(),
             a.size() > 6 ? AsText(a[6]) : std::string(),
             a.size() > 7 ? AsText(a[7]) : std::string(), a.size() > 8 && AsBool(a[8]));
    a[3] = static_cast<std::int64_t>(c);
    return static_cast<std::int64_t>(c);
  });
  t.Method<R>("NoFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "NoFichier");
    return static_cast<std::int64_t>(r.NoFichier(AsText(a[0])));
  });
  // The list is returned, and written into a second argument when there is one.
  t.Method<R>("ListeFichOuv", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ListeFichOuv");
    std::string l = r.ListeFichOuv(AsText(a[0]));
    if (a.size() > 1) a[1] = l;
    return l;
  });
  // Three arguments declare an index file; one argument is the second call, which does nothing.
  t.Method<R>("DeclFichBA", [](R& r, std::span<Value> a) -> Value {
    if (a.size() < 3) return {};
    std::int16_t c = 0;
    r.DeclFichBA(AsText(a[0]), c, AsText(a[2]));
    a[1] = static_cast<std::int64_t>(c);
    return static_cast<std::int64_t>(c);
  });
  t.Method<R>("OuvFichBA", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "OuvFichBA");
    r.OuvFichBA(AsText(a[0]), Ch(a[1]));
    return {};
  });
}

// Text files read and written line by line.
void AddTextMembers(MemberTable& t) {
  using R = RecordFileService;
  t.Method<R>("OuvSeqI", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "OuvSeqI");
    return static_cast<std::int64_t>(r.OuvSeqI(AsText(a[0])));
  });
  t.Method<R>("FinFichSeq", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "FinFichSeq");
    return r.FinFichSeq(Ch(a[0]));
  });
  t.Method<R>("LireFichSeq", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "LireFichSeq");
    std::string l;
    r.LireFichSeq(Ch(a[0]), l);
    a[1] = l;
    return l;
  });
  t.Method<R>("OuvseqO", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "OuvseqO");
    std::int16_t c = 0;
    r.OuvseqO(AsText(a[0]), c);
    a[1] = static_cast<std::int64_t>(c);
    return static_cast<std::int64_t>(c);
  });
  t.Method<R>("EcrireFichSeq", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "EcrireFichSeq");
    r.EcrireFichSeq(Ch(a[0]), AsText(a[1]));
    return {};
  });
}

// Files listed and copied, folders removed, names taken apart.
void AddFolderMembers(MemberTable& t) {
  using R = RecordFileService;
  // (mask) or (mask, 0): the list of names is returned; (mask, list, flag): the list of rows
  // [name, date, size, time] is written into the second argument and returned.
  t.Method<R>("ListeFichiers", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "ListeFichiers");
    if (a.size() < 3) return r.ListeFichiers(AsText(a[0]));
    std::string l;
    r.ListeFichiers(AsText(a[0]), l, AsBool(a[2]));
    a[1] = l;
    return l;
  });
  // (source, target) copies one file; (folder, name or mask, target[, ok]) the matching files.
  t.Method<R>("CopieFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "CopieFichier");
    if (a.size() == 2) return r.CopieFichier(AsText(a[0]), AsText(a[1]));
    bool ok = false;
    r.CopieFichier(AsText(a[0]), AsText(a[1]), AsText(a[2]), ok);
    if (a.size() > 3) a[3] = ok;
    return ok;
  });
  t.Method<R>("SupRep", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "SupRep");
    return r.SupRep(AsText(a[0]));
  });
  t.Method<R>("TestFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "TestFichier");
    const bool found = r.ExisteFichier(AsText(a[0]));
    if (a.size() > 1) a[1] = found;
    return found;
  });
  t.Method<R>("NomSansExt", [](R&, std::span<Value> a) -> Value {
    Need(a, 1, "NomSansExt");
    std::string n = R::NomSansExt(AsText(a[0]));
    if (a.size() > 1) a[1] = n;
    return n;
  });
}

// A channel closed, reopened, emptied or given back; files removed and renamed on the disk.
void AddChannelMembers(MemberTable& t) {
  using R = RecordFileService;
  t.Method<R>("FermeFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "FermeFichier");
    r.FermeFichier(Ch(a[0]));
    return {};
  });
  t.Method<R>("RouvreFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "RouvreFichier");
    r.RouvreFichier(Ch(a[0]));
    return {};
  });
  t.Method<R>("VideFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "VideFichier");
    r.VideFichier(Ch(a[0]));
    return {};
  });
  t.Method<R>("LibereFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "LibereFichier");
    r.LibereFichier(Ch(a[0]));
    return {};
  });
  t.Method<R>("FermeFichiers", [](R& r, std::span<Value>) -> Value {
    r.FermeFichiers();
    return {};
  });
  t.Method<R>("SupprimeFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 1, "SupprimeFichier");
    return r.SupprimeFichier(AsText(a[0]));
  });
  t.Method<R>("RenommeFichier", [](R& r, std::span<Value> a) -> Value {
    Need(a, 2, "RenommeFichier");
    r.RenommeFichier(AsText(a[0]), AsText(a[1]));
    return {};
  });
}

MemberTable BuildMembers() {
  MemberTable t;
  AddEndMembers(t);
  AddUnitMembers(t);
  AddDeclarationMembers(t);
  AddTextMembers(t);
  AddFolderMembers(t);
  AddChannelMembers(t);
  return t;
}

}  // namespace

const MemberTable& RecordFileService::Members() const {
  static const MemberTable members = BuildMembers();
  return members;
}

}  // namespace ky
