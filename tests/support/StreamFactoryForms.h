#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/object/P.h"
#include "streams/IStreamBase.h"
#include "streams/IStreamFactory.h"
#include "streams/IURI.h"

// The 18 operations of a stream factory as a table, in the interface's order, so that a
// test runs one check over every kind of stream and both forms.
//
//   for (const FactoryForm& form : factoryForms())
//     if (form.tryForm) EXPECT_EQ(form.call(*factory, uri, 1, 3, false), nullptr) << form.name;
namespace testsupport {

struct FactoryForm {
  enum Direction { kIn, kOut, kIO };

  const char* name;
  Direction direction;
  bool tryForm;
  // The input kinds take the share mode only.
  std::function<ovra::P<ovra::IStreamBase>(ovra::IStreamFactory&, const ovra::IURI&, int32_t share,
                                           int32_t creation, bool deleteOnClose)>
      call;
};

template <class S>
FactoryForm inForm(const char* name, bool tryForm,
                   ovra::P<S> (ovra::IStreamFactory::*operation)(const ovra::IURI&, int32_t)) {
  return {name, FactoryForm::kIn, tryForm,
          [operation](ovra::IStreamFactory& f, const ovra::IURI& u, int32_t s, int32_t, bool) {
            return ovra::P<ovra::IStreamBase>((f.*operation)(u, s));
          }};
}

template <class S>
FactoryForm form(const char* name, FactoryForm::Direction direction, bool tryForm,
                 ovra::P<S> (ovra::IStreamFactory::*operation)(const ovra::IURI&, int32_t, int32_t,
                                                               bool)) {
  return {name, direction, tryForm,
          [operation](ovra::IStreamFactory& f, const ovra::IURI& u, int32_t s, int32_t c, bool d) {
            return ovra::P<ovra::IStreamBase>((f.*operation)(u, s, c, d));
          }};
}

inline std::vector<FactoryForm> factoryForms() {
  using F = ovra::IStreamFactory;
  using D = FactoryForm;
  return {
      inForm("tryOpenInStream", true, &F::tryOpenInStream),
      inForm("openInStream", false, &F::openInStream),
      inForm("tryOpenResetableInStream", true, &F::tryOpenResetableInStream),
      inForm("openResetableInStream", false, &F::openResetableInStream),
      inForm("tryOpenSeekableInStream", true, &F::tryOpenSeekableInStream),
      inForm("openSeekableInStream", false, &F::openSeekableInStream),
      form("tryOpenOutStream", D::kOut, true, &F::tryOpenOutStream),
      form("openOutStream", D::kOut, false, &F::openOutStream),
      form("tryOpenResetableOutStream", D::kOut, true, &F::tryOpenResetableOutStream),
      form("openResetableOutStream", D::kOut, false, &F::openResetableOutStream),
      form("tryOpenSeekableOutStream", D::kOut, true, &F::tryOpenSeekableOutStream),
      form("openSeekableOutStream", D::kOut, false, &F::openSeekableOutStream),
      form("tryOpenIOStream", D::kIO, true, &F::tryOpenIOStream),
      form("openIOStream", D::kIO, false, &F::openIOStream),
      form("tryOpenResetableIOStream", D::kIO, true, &F::tryOpenResetableIOStream),
      form("openResetableIOStream", D::kIO, false, &F::openResetableIOStream),
      form("tryOpenSeekableIOStream", D::kIO, true, &F::tryOpenSeekableIOStream),
      form("openSeekableIOStream", D::kIO, false, &F::openSeekableIOStream),
  };
}

}  // namespace testsupport
