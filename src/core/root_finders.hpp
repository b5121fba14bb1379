#pragma once

// Bracketed scalar solvers: Brent's root finder, Brent's minimiser and a
// Newton iteration kept inside a bisection bracket.
//
// Each solver is a template over the callable so that native closures are
// called directly, without type erasure, in the inner loop. The callable is
// taken by value: the solver owns its copy for the duration of the call and
// releases it on every exit. Exceptions thrown by the callable pass through
// unchanged. Running out of iterations is never an error: the current estimate
// is returned.
//
// ScalarFunction is the type-erased entry used by callers that hold a
// run-time callable (Python callbacks); its instantiations are compiled once,
// in root_finders.cpp.

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace tavrin::native {

using ScalarFunction = std::function<double(double)>;

// A root of f in the bracket [a, b] (inverse quadratic interpolation, secant
// and bisection). Evaluates f 2 + at most max_iter times.
template <class F>
double brent_root(F f, double a, double b, double tol = 1e-12, int max_iter = 100) {
    double fa = f(a);
    double fb = f(b);
    if (fa * fb > 0.0) {
        throw std::runtime_error("brent_root: root not bracketed");
    }
    // b is the best estimate, a the contrapoint.
    if (std::abs(fb) > std::abs(fa)) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    double c = a;
    double fc = fa;
    double d = 0.0;
    bool bisected = true;
    for (int iter = 0; iter < max_iter; ++iter) {
        if (std::abs(fb) < tol || std::abs(b - a) < tol) {
            break;
        }
        double s;
        if (fa != fc && fb != fc) {
            s = a * fb * fc / ((fa - fb) * (fa - fc)) + b * fa * fc / ((fb - fa) * (fb - fc)) +
                c * fa * fb / ((fc - fa) * (fc - fb));
        } else {
            s = b - fb * (b - a) / (fb - fa);
        }
        const double quarter = (3.0 * a + b) / 4.0;
        const double lo = std::min(quarter, b);
        const double hi = std::max(quarter, b);
        // A NaN candidate does not lie in the interval and is replaced by bisection.
        const bool inside = s >= lo && s <= hi;
        if (!inside || (bisected && std::abs(s - b) >= std::abs(b - c) / 2.0) ||
            (!bisected && std::abs(s - b) >= std::abs(c - d) / 2.0) || (bisected && std::abs(b - c) < tol) ||
            (!bisected && std::abs(c - d) < tol)) {
            s = (a + b) / 2.0;
            bisected = true;
        } else {
            bisected = false;
        }
        const double fs = f(s);
        d = c;
        c = b;
        fc = fb;
        if (fa * fs < 0.0) {
            b = s;
            fb = fs;
        } else {
            a = s;
            fa = fs;
        }
        if (std::abs(fb) > std::abs(fa)) {
            std::swap(a, b);
            std::swap(fa, fb);
        }
    }
    return b;
}

// The abscissa of a local minimum of f in [a, b] (a < b expected): parabolic
// interpolation with a golden-section fallback. Evaluates f 1 + at most
// max_iter times.
template <class F>
double brent_minimize(F f, double a, double b, double tol = 1e-12, int max_iter = 100) {
    const double golden = (3.0 - std::sqrt(5.0)) / 2.0;
    double x = a + golden * (b - a);
    double w = x;
    double v = x;
    double fx = f(x);
    double fw = fx;
    double fv = fx;
    double d = 0.0;
    double e = 0.0;
    for (int iter = 0; iter < max_iter; ++iter) {
        const double xm = (a + b) / 2.0;
        const double tol1 = tol * std::abs(x) + tol / 10.0;
        const double tol2 = 2.0 * tol1;
        if (std::abs(x - xm) <= tol2 - (b - a) / 2.0) {
            break;
        }
        bool parabolic = false;
        if (std::abs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) {
                p = -p;
            }
            q = std::abs(q);
            if (!(std::abs(p) >= std::abs(q * e / 2.0) || p <= q * (a - x) || p >= q * (b - x))) {
                parabolic = true;
                e = d;
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) {
                    d = xm - x >= 0.0 ? tol1 : -tol1;
                }
            }
        }
        if (!parabolic) {
            e = x >= xm ? a - x : b - x;
            d = golden * e;
        }
        const double u = x + d;
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x) {
                a = x;
            } else {
                b = x;
            }
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x) {
                a = u;
            } else {
                b = u;
            }
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return x;
}

// A root of f in [a, b] by Newton steps with derivative df, falling back to
// bisection whenever a step would leave the bracket or shrink it too slowly.
// Evaluates f three times first, then f twice and df once per iteration.
template <class F, class DF>
double newton_safe(F f, DF df, double a, double b, double tol = 1e-12, int max_iter = 100) {
    const double fa = f(a);
    const double fb = f(b);
    double x = (a + b) / 2.0;
    const double fx = f(x);
    if (std::abs(fa) < tol) {
        return a;
    }
    if (std::abs(fb) < tol) {
        return b;
    }
    if (std::abs(fx) < tol) {
        return x;
    }
    if (fa * fb > 0.0) {
        throw std::runtime_error("newton_safe: root not bracketed");
    }
    double lo = a;
    double hi = b;
    double flo = fa;
    for (int iter = 0; iter < max_iter; ++iter) {
        const double fv = f(x);
        const double dv = df(x);
        const double width = std::abs(hi - lo);
        if (std::abs(dv) < tol || ((x - hi) * dv - fv) * ((x - lo) * dv - fv) > 0.0 ||
            std::abs(2.0 * fv) > std::abs((hi - lo) * dv)) {
            x = lo + (hi - lo) / 2.0;
            if (x == lo) {
                break;
            }
        } else {
            x = x - fv / dv;
        }
        if (width < tol) {
            break;
        }
        const double fn = f(x);
        if ((fn < 0.0 && flo < 0.0) || (fn > 0.0 && flo > 0.0)) {
            lo = x;
            flo = fn;
        } else {
            hi = x;
        }
    }
    return x;
}

extern template double brent_root<ScalarFunction>(ScalarFunction, double, double, double, int);
extern template double brent_minimize<ScalarFunction>(ScalarFunction, double, double, double, int);
extern template double newton_safe<ScalarFunction, ScalarFunction>(ScalarFunction, ScalarFunction, double, double,
                                                                   double, int);

}  // namespace tavrin::native
