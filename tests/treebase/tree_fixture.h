// Fixture of the B-tree tests: a temporary folder, the anomaly road captured (the road's text
// and notice, control back to the test), trees created or written block by block, and the full
// check of a tree.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/process.h"
#include "platform/records/RecordFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"
#include "treebase/btree.h"
#include "treebase/btree_check.h"

namespace ky::testing {

// The end of the process, turned into an exception the engine does not catch.
struct RoadEnd {
  int code;
};

class RoadCapture : public AnomalyPresenter {
 public:
  bool Show(const std::string& m, const std::string& n) override {
    message = m;
    notice = n;
    return true;
  }
  std::string message, notice;
};

// One node of a tree written directly: user keys with their record numbers, children.
struct NodeSpec {
  std::uint32_t bloc;
  char nat;
  std::vector<std::pair<std::string, int>> cles;
  std::vector<std::uint32_t> fils;  // empty for a leaf
};

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kytreeXXXXXX";
    dir_ = mkdtemp(tmpl);
    road_ = std::make_shared<RoadCapture>();
    KyAno::SetPresenter(road_);
    SetExitOverride([](int code, bool) { throw RoadEnd{code}; });
    kd_.MarqueRecons() = "N";
  }
  void TearDown() override {
    for (std::int16_t nf : opened_) {
      try {
        fic_.CloDonnee(nf);
      } catch (const std::exception&) {
      }
    }
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) { return dir_ + "/" + name + ".Dab"; }

  // The keys of node b, user keys without their blanks.
  std::vector<std::string> Keys(std::int16_t nf, std::uint32_t b) {
    treebase::Geometrie g = treebase::Moteur::Instance().Geo(nf);
    treebase::Tampon t;
    treebase::Moteur::Instance().LireBlocBrut(nf, b, t);
    std::vector<std::string> out;
    int nc = static_cast<int>(treebase::Lit3(t.data() + g.l + 4));
    for (int i = 1; i <= nc; ++i) {
      std::string k(t.data() + g.Cle(i), g.lc);
      out.push_back(k.substr(0, k.find_last_not_of(' ') + 1));
    }
    return out;
  }
  // The nature byte of node b.
  char Nature(std::int16_t nf, std::uint32_t b) {
    treebase::Tampon t;
    treebase::Moteur::Instance().LireBlocBrut(nf, b, t);
    return t[treebase::Moteur::Instance().Geo(nf).l + 3];
  }
  const treebase::EtatArbre& State(std::int16_t nf) {
    return treebase::Moteur::Instance().Etat(nf);
  }
  using V = std::vector<std::string>;

  std::int16_t Declare(const std::string& name) {
    std::int16_t nf = 0;
    fic_.DeclFichBA(name + ".Dab", nf, Path(name));
    opened_.push_back(nf);
    return nf;
  }

  std::int16_t Create(int lc, const std::string& nat = "P", const std::string& name = "t") {
    std::int16_t nf = Declare(name);
    ba_.Cre(nf, static_cast<std::int16_t>(lc), nat, Path(name));
    return nf;
  }

  std::int16_t Open(const std::string& name) {
    std::int16_t nf = Declare(name);
    ba_.OuvT(nf, Path(name));
    return nf;
  }

  // Writes a tree file block by block (free-node chain: the block after the last one), then
  // opens it.
  std::int16_t Build(const std::string& name, int lc, char nature, std::uint32_t root, int levels,
                     const std::vector<NodeSpec>& nodes) {
    treebase::Geometrie g;
    g.Fixe(lc, treebase::OrdreArbre(lc));
    std::uint32_t last = 1;
    int keys = 0;
    std::vector<treebase::Tampon> blocks;
    for (const auto& n : nodes) last = std::max(last, n.bloc);
    blocks.resize(last + 1);
    for (auto& b : blocks) b.fill('\0');
    for (const auto& s : nodes) {
      treebase::Noeud n;
      n.nat = s.nat;
      n.ptrs.clear();
      n.ptrs.push_back(s.fils.empty() ? 0 : s.fils[0]);
      for (size_t i = 0; i < s.cles.size(); ++i) {
        std::string k = s.cles[i].first;
        k.resize(lc, ' ');
        k.resize(lc + 3);
        treebase::Ecrit3(k.data() + lc, static_cast<std::uint32_t>(s.cles[i].second));
        n.cles.push_back(k);
        n.ptrs.push_back(s.fils.empty() ? 0 : s.fils[i + 1]);
      }
      keys += static_cast<int>(s.cles.size());
      treebase::EncodeNoeud(g, n, blocks[s.bloc]);
    }
    treebase::Entete h;
    h.lc = lc;
    h.nature = nature;
    h.ordre = g.m;
    h.niveaux = levels;
    h.cles = keys;
    h.noeuds = static_cast<int>(nodes.size());
    h.racine = static_cast<std::int32_t>(root);
    h.tete_noeuds = static_cast<std::int32_t>(last + 1);
    treebase::EncodeEntete(h, blocks[1]);
    std::string bytes;
    for (std::uint32_t b = 1; b <= last + 1; ++b) {
      if (b < blocks.size())
        bytes.append(blocks[b].data(), treebase::kBloc);
      else
        bytes.append(treebase::kBloc, '\0');
    }
    WriteFile(Path(name), bytes);
    return Open(name);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Overwrites bytes of a file at a 0-based offset.
  static void Patch(const std::string& path, size_t offset, const std::string& bytes) {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Block(const std::string& name, int n) {
    return ReadFile(Path(name)).substr(static_cast<size_t>(n - 1) * 1024, 1024);
  }

  // Runs f, which must take the anomaly road; returns the road's message.
  std::string Road(const std::function<void()>& f) {
    try {
      f();
    } catch (const RoadEnd&) {
      return road_->message;
    }
    ADD_FAILURE() << "the anomaly road was not taken";
    return {};
  }

  void Check(std::int16_t nf) { EXPECT_EQ(treebase::VerifieArbre(nf), "") << "tree " << nf; }

  // A user key padded to the key length.
  static std::string Pad(std::string k, int lc) {
    k.resize(lc, ' ');
    return k;
  }

  // Keys and record numbers of the whole tree, first to last.
  std::vector<std::pair<std::string, int>> Walk(std::int16_t nf) {
    std::vector<std::pair<std::string, int>> out;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba_.Prem(nf, k, e, st);
    while (st == 0) {
      out.emplace_back(k, e);
      ba_.Suiv(nf, k, e, st);
    }
    return out;
  }

  std::string dir_;
  std::shared_ptr<RoadCapture> road_;
  std::vector<std::int16_t> opened_;
  KyDec kd_;
  KyBa ba_;
  RecordFileService fic_;
};

}  // namespace ky::testing
