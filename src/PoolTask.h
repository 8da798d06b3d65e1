#pragma once

#include <QException>
#include <QThreadPool>
#include <QtConcurrent>

#include <exception>
#include <string>
#include <utility>

// The concurrency framework carries only QException subclasses from a pool
// thread to the waiting thread intact; any other exception arrives as a
// QUnhandledException without its text, and the user would never learn why the
// work failed.
class ServiceFailure : public QException
{
public:
    explicit ServiceFailure(const char* message)
        : message_(message)
    {}
    // Carries the exception that is being handled, which the waiting thread then
    // gets as itself: its type tells more than its message, e.g. a query's error
    // the place of the fault.
    ServiceFailure(const char* message, std::exception_ptr original)
        : message_(message)
        , original_(std::move(original))
    {}

    const char* what() const noexcept override { return message_.c_str(); }
    void raise() const override
    {
        if (original_)
            std::rethrow_exception(original_);
        throw *this;
    }
    ServiceFailure* clone() const override { return new ServiceFailure(*this); }

private:
    std::string message_;
    std::exception_ptr original_;
};

// Runs the call on the global thread pool. A std::exception it throws reaches
// whoever takes the result as itself; the call must hold its own copies of
// everything it touches.
template<typename Call>
auto runInPool(Call call)
{
    return QtConcurrent::run(QThreadPool::globalInstance(), [call = std::move(call)] {
        try {
            return call();
        } catch (const std::exception& e) {
            throw ServiceFailure(e.what(), std::current_exception());
        }
    });
}
