// taylor.h: truncated Taylor arithmetic in one variable. A number carries a function's value
// and its first five derivatives at one point, as normalised coefficients c[k] = f^(k)/k!;
// every operation works on the truncated series, so a formula written over this type gives
// its derivatives exactly (to rounding). A plain value type: it lives on the stack.
#pragma once

#include <cmath>

struct Taylor {
    static constexpr int N = 6;  // value and five derivatives
    double c[N];                 // c[k] = f^(k)(t0) / k!

    // A constant.
    constexpr Taylor(double v = 0) : c{v, 0, 0, 0, 0, 0} {}
    // The variable itself at the point v: value v, slope 1.
    static constexpr Taylor variable(double v) {
        Taylor t(v);
        t.c[1] = 1;
        return t;
    }
    double value() const { return c[0]; }
    // The k-th derivative, k = 0..N-1.
    double derivative(int k) const {
        double f = 1;
        for (int i = 2; i <= k; i++) f *= i;
        return c[k] * f;
    }

    Taylor& operator+=(const Taylor& b) {
        for (int k = 0; k < N; k++) c[k] += b.c[k];
        return *this;
    }
    Taylor& operator-=(const Taylor& b) {
        for (int k = 0; k < N; k++) c[k] -= b.c[k];
        return *this;
    }
    Taylor& operator*=(double b) {
        for (double& v : c) v *= b;
        return *this;
    }
    Taylor& operator/=(double b) {
        for (double& v : c) v /= b;
        return *this;
    }
    Taylor& operator*=(const Taylor& b) { return *this = *this * b; }
    Taylor& operator/=(const Taylor& b) { return *this = *this / b; }

    friend Taylor operator-(Taylor a) {
        for (double& v : a.c) v = -v;
        return a;
    }
    friend Taylor operator+(Taylor a, const Taylor& b) { return a += b; }
    friend Taylor operator-(Taylor a, const Taylor& b) { return a -= b; }
    friend Taylor operator+(Taylor a, double b) { return a.c[0] += b, a; }
    friend Taylor operator+(double a, Taylor b) { return b.c[0] += a, b; }
    friend Taylor operator-(Taylor a, double b) { return a.c[0] -= b, a; }
    friend Taylor operator-(double a, const Taylor& b) { return -b + a; }
    friend Taylor operator*(Taylor a, double b) { return a *= b; }
    friend Taylor operator*(double a, Taylor b) { return b *= a; }
    friend Taylor operator/(Taylor a, double b) { return a /= b; }
    friend Taylor operator*(const Taylor& a, const Taylor& b) {
        Taylor r;
        for (int k = 0; k < N; k++) {
            double s = 0;
            for (int j = 0; j <= k; j++) s += a.c[j] * b.c[k - j];
            r.c[k] = s;
        }
        return r;
    }
    friend Taylor operator/(const Taylor& a, const Taylor& b) {
        Taylor r;
        for (int k = 0; k < N; k++) {
            double s = a.c[k];
            for (int j = 1; j <= k; j++) s -= b.c[j] * r.c[k - j];
            r.c[k] = s / b.c[0];
        }
        return r;
    }
    friend Taylor operator/(double a, const Taylor& b) { return Taylor(a) / b; }

    // Comparisons look at the value only.
    friend bool operator<(const Taylor& a, double b) { return a.c[0] < b; }
    friend bool operator>(const Taylor& a, double b) { return a.c[0] > b; }
    friend bool operator<=(const Taylor& a, double b) { return a.c[0] <= b; }
    friend bool operator>=(const Taylor& a, double b) { return a.c[0] >= b; }
    friend bool operator<(const Taylor& a, const Taylor& b) { return a.c[0] < b.c[0]; }
    friend bool operator<=(const Taylor& a, const Taylor& b) { return a.c[0] <= b.c[0]; }

    friend Taylor log(const Taylor& a) {
        Taylor r(std::log(a.c[0]));
        for (int k = 1; k < N; k++) {
            double s = 0;
            for (int j = 1; j < k; j++) s += j * r.c[j] * a.c[k - j];
            r.c[k] = (a.c[k] - s / k) / a.c[0];
        }
        return r;
    }
    friend Taylor exp(const Taylor& a) {
        Taylor r(std::exp(a.c[0]));
        for (int k = 1; k < N; k++) {
            double s = 0;
            for (int j = 1; j <= k; j++) s += j * a.c[j] * r.c[k - j];
            r.c[k] = s / k;
        }
        return r;
    }
    friend Taylor sqrt(const Taylor& a) {
        Taylor r(std::sqrt(a.c[0]));
        for (int k = 1; k < N; k++) {
            double s = a.c[k];
            for (int j = 1; j < k; j++) s -= r.c[j] * r.c[k - j];
            r.c[k] = s / (2 * r.c[0]);
        }
        return r;
    }
    // a^e for a real exponent (a > 0, or a power of a nonzero value).
    friend Taylor pow(const Taylor& a, double e) {
        Taylor r(std::pow(a.c[0], e));
        for (int k = 1; k < N; k++) {
            double s = 0;
            for (int j = 1; j <= k; j++) s += ((e + 1) * j - k) * a.c[j] * r.c[k - j];
            r.c[k] = s / (k * a.c[0]);
        }
        return r;
    }
};
