// Companies: the public class of the company library. It creates the shared library objects of
// a run, keeps the company records through their entry screen, lets the user take a company
// through the choice screen, and keeps the in-use marker "@" + code + ".txt" that reserves a
// company for one workstation. The shell and the anomaly road reach it by name on KyDec.DllEnt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace ky {

class EcranEnt;

class KyEnt : public Object, public std::enable_shared_from_this<KyEnt> {
 public:
  std::string_view ClassName() const override { return "KyEnt"; }

  // ---- Shared objects (ent_instances.cpp) ---------------------------------------------------
  // Stores one object of each shared class in the shared context, in this order: DllApplication,
  // DllChoix, DllImp, DllEcran, DllMessage, DllEnt, DllFic, DllListe, DllS. Each object is the
  // library's own one (made on first use, kept until the process ends), or the launcher's for the
  // shell and the system utilities, as its Instance… member answers. A class without a maker
  // leaves its slot as it is (ClassesAbsentes).
  void InstanceDllsKy();
  ObjectRef InstanceKyEnt();
  // The names of the shared-context slots InstanceDllsKy cannot fill, in its order ("" when it
  // fills all nine).
  static std::string ClassesAbsentes();
  // The two shared classes above this library, made by the launcher: it gives their makers
  // before the application starts (each maker answers the one object of its class). Until then,
  // or with an empty maker, their slots are left as they are.
  struct ClassesLanceur {
    std::function<ObjectRef()> application;  // KyApplication, for DllApplication
    std::function<ObjectRef()> systeme;      // KyS, for DllS
  };
  static void InstalleClassesLanceur(ClassesLanceur classes);

  // ---- Company records (ent_records.cpp) ----------------------------------------------------
  // Makes company `c` the current company (KyDec.Cp) and loads its values; a code without a
  // record ends the run through the anomaly road ("<c> Code Entreprise Inexistant ").
  void DeclareEntreprise(const std::string& c);
  // The placeholder company values: "**" "Entreprise à Créer" on entering the entry screen,
  // "??" "Entreprise à Choisir" after a deletion; the other values empty, day numbers 0.
  static void EntrepriseACreer();
  static void EntrepriseAChoisir();

  // Rules of the exercise dates, on date texts "DD/MM/YYYY".
  // "01/01/" and the year of the working date `dat` (its last 4 characters).
  static std::string DebutPropose(const std::string& dat);
  // A start date must be the first day of a month.
  static bool DebutValide(const std::string& debut);
  // Twelve months from the start: the day before the same day one year later; "" for no date.
  static std::string FinExercice(const std::string& debut);
  // An exercise end typed for an exercise of another length than twelve months (a first or a
  // changed exercise): the last day of a month, after the start, at most 24 months from it.
  static bool FinValide(const std::string& debut, const std::string& fin);
  // The blocking date proposed for a new company: the day before the start.
  static std::string BlocageInitial(const std::string& debut);
  // A typed company code in capitals, or "" when it is not two characters of 0-9 / A-Z.
  static std::string CodeSaisi(std::string_view typed);

  // The code of the other company already named `nom` ("" when none, or when it is `code`). The
  // lookup loads that company's values into the shared context.
  std::string NomPrisPar(const std::string& nom, const std::string& code);

  // Whether `typed` (upper-cased by the caller, trailing blanks aside) opens a company whose
  // password check value is `stored`: its own password, or the master password when one is set.
  static bool MotDePasseAccepte(const std::string& stored, const std::string& typed);
  // Check value of the master password: the one line of "KYMaitre.dat" in the system files
  // directory (KyDec.DirFichSyst), a hash made by HashMotDePasse. Without it there is none.
  static std::string EmpreinteMaitre();

  // ---- In-use marker (ent_marker.cpp) -------------------------------------------------------
  // Path of the marker of company `c` (trailing blanks aside): KyDec.DirFich, "@", code, ".txt";
  // "" for a text that is not a valid code, so that nothing typed can name another file.
  std::string NomMarqueBlocage(const std::string& c);
  // True when the marker of `c` exists and was not made by this process: another workstation
  // (or another run) holds the company. With `aff_message` the in-use message is shown then.
  bool EntBloquee(const std::string& c, bool aff_message);
  // Takes company `c` for this process: its marker is created exclusively (holding the host name,
  // the process id, the boot id and the process's start time), then the company held until now
  // is released and `c` declared current. False, with nothing changed, when another holds `c` or
  // when the folder of `c` is a link; the message is shown when `aff_message`.
  bool Blocage(const std::string& c, bool aff_message = true);
  // Deletes the marker of `c` when `c` is this workstation's current company (KyDec.Cp, both
  // compared without trailing blanks and control characters) and this process made the marker.
  // Does nothing otherwise, reports nothing and never throws; `c` is left as it is.
  void DeBlocage(const std::string& c);

  // The company code of `c` with its trailing blanks and control characters removed.
  static std::string CodeSansFin(std::string_view c);
  // True for a code that may name a company in a file name: two characters of 0-9 or A-Z.
  static bool CodeValide(std::string_view code);
  // Path of the in-use marker of a valid code: KyDec.DirFich, "@", code, ".txt". A missing
  // separator at the end of DirFich is supplied; a final "\" counts as one. Empty for an invalid
  // code, so that no other file can ever be named by it.
  static std::string CheminMarqueur(std::string_view code);

  // ---- All companies (ent_list.cpp, ent_copy.cpp) -------------------------------------------
  // M receives one line per company, in the order of the companies' list: [code, name, (start,
  // end, blocking date when Complet), size of its data files, date of last use, date of last
  // entry in the application's main file]; LC their codes. "[]" both when there is none. Each
  // lookup loads the company into the shared context: the last one stays there.
  void CalListEnt(bool Complet, std::string& M, std::string& LC);
  // The size of a company's files for the list: right-aligned in 12 characters, groups of three
  // digits while room remains; beyond 12 digits, in megabytes ("… Mo").
  static std::string TailleTexte(double octets);
  // The consultation list of the companies, on the current company's line (else the first):
  // Code receives the code chosen, or "" when none. Code given on entry names a company the
  // caller cannot take (the target of a copy): the list then stands on the line after it.
  void ConsEnt(std::string& Code);
  // The printed list of the companies, with their exercise dates.
  void ListEnt();
  // The duplication screen: a target code, its password when it has one (or the master
  // password), then the copy of the current company's files over it.
  void DupEnt();
  void DupEnt(EcranEnt& ecran);
  // The password of company `code`, asked before a program reads or copies that company's files
  // from the current one: true at once for a company without a password; otherwise once its
  // own or the master password is typed in the field "MPAutre" (laid out under the company's
  // code, "CodeAutre"); a wrong one is said under the field and asked again; false when the user
  // leaves the field, and for a text that is no company code or a company without a record.
  bool MotDePasseAutre(const std::string& code);
  bool MotDePasseAutre(EcranEnt& ecran, const std::string& code);
  // Copies the current company's data and index files over those of company CodeEntDup, gives
  // them its code and has the application (KyDec.DllApl, member ModifEntParam) rewrite the code
  // in its copied parameter record; the current company stays the source. The target is
  // replaced whole or not at all. False, with a message, when the target has no record, is in
  // use on another workstation, or the copy failed (the target then as it was); false without a
  // message for a target that is no company code, the source itself, or without a folder.
  bool CopieEnt(const std::string& CodeEntDup);

  // ---- Screens (ent_entry.cpp, ent_choice.cpp) ----------------------------------------------
  // The company entry screen: creation, modification and deletion of company records.
  void EntEnt();
  void EntEnt(EcranEnt& ecran);
  // The company choice screen: by code or name, with the password, then the company is taken.
  void ChoixEnT();
  void ChoixEnT(EcranEnt& ecran);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky
