#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Checks a failure's type and its text in one line, where EXPECT_THROW checks the type alone:
//   EXPECT_THROW_TEXT(CXMLFile bad(path), std::runtime_error, "XML parse error!");
//   EXPECT_THROW_CONTAINING(library.Load(path), plat::ParticleError, "line 3") << "a broken file throws";
// The statement runs inside a lambda that captures by reference. A derived type passes, as it does for
// EXPECT_THROW; a statement that throws nothing, or something else, fails with what happened instead.
#define EXPECT_THROW_TEXT(statement, Exception, text)                                                        \
    EXPECT_TRUE(expect_throw::Throws<Exception>([&] { statement; }, text, true))
#define EXPECT_THROW_CONTAINING(statement, Exception, part)                                                  \
    EXPECT_TRUE(expect_throw::Throws<Exception>([&] { statement; }, part, false))

namespace expect_throw
{

// The text of the exception being handled, for a failure message.
inline std::string CurrentText()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        return std::string("the text \"") + e.what() + "\"";
    }
    catch (...)
    {
        return "not a std::exception";
    }
}

// Whether the action throws an Exception whose text is `text` (or, when not `whole`, holds it).
template <typename Exception, typename Action>
::testing::AssertionResult Throws(Action&& action, std::string_view text, bool whole)
{
    const char* wanted = whole ? "the text" : "a text containing";
    try
    {
        action();
    }
    catch (const Exception& e)
    {
        std::string_view what = e.what();
        if (whole ? what == text : what.find(text) != std::string_view::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "threw \"" << what << "\", expected " << wanted << " \"" << text << "\"";
    }
    catch (...)
    {
        return ::testing::AssertionFailure() << "threw another type (" << CurrentText() << "), expected "
                                             << wanted << " \"" << text << "\"";
    }
    return ::testing::AssertionFailure() << "threw nothing, expected " << wanted << " \"" << text << "\"";
}

} // namespace expect_throw
