// Decoding a 100-line order context from bytes into records, as a ratio against
// QJsonDocument::fromJson of the same bytes alone, measured in one run.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "bench_mode.h"

#include "backend/models/app_context.h"

namespace {

// Builds one JSON document in memory and times two ways of reading it: a bare parse, and
// AppContext::fromBytes, which goes on to records. Both lambdas take the same constant bytes and
// add a size from their result to a shared volatile sink, so the optimiser cannot drop the work.
// After a discarded warm-up, batches of the two alternate, and the printed ratio divides the
// median batch averages.
QByteArray hundredLineContext() {
    QByteArray lines;
    for (int i = 0; i < 100; ++i) {
        if (i) lines += ',';
        // Each arg call fills the lowest-numbered marker left, so the calls must keep the order of
        // %1 to %5. For i = 10 the quantity is 2, the price "110.50" and the cost "220.00". Every
        // tenth line also gets a secondary dish through %5; the others put an empty string there.
        lines +=
            QStringLiteral(
                R"({"itemType":1,"primary":{"name":"Блюдо номер %1 [большое]","quantity":%2,"price":"%3.50","cost":"%4.00",)"
                R"("modifiers":[{"name":"Соус %1","quantity":1,"price":30,"cost":30},{"name":"Сыр","quantity":2,"price":45.5,"cost":91}]},)"
                R"(%5"modifiers":[{"name":"Без лука","quantity":1,"price":0,"cost":0}]})")
                .arg(i)
                .arg(1 + i % 3)
                .arg(100 + i)
                .arg((100 + i) * (1 + i % 3))
                .arg(
                    i % 10 == 0
                        ? QStringLiteral(
                              R"("secondary":{"name":"Половина","quantity":0.5,"price":400,"cost":200},)")
                        : QString())
                .toUtf8();
    }
    QByteArray promotions, recommendations;
    for (int i = 0; i < 5; ++i) {
        if (i) promotions += ',', recommendations += ',';
        promotions +=
            QStringLiteral(
                R"({"name":"Акция !b!%1!b!","tags":["a","b"],"imageUrl":"http://127.0.0.1/p%1.png"})")
                .arg(i)
                .toUtf8();
        recommendations +=
            QStringLiteral(
                R"({"name":"Десерт %1","tags":["d"],"imageUrl":"http://127.0.0.1/r%1.png","price":320,"weight":"120","weightType":"г"})")
                .arg(i)
                .toUtf8();
    }
    return R"({"terminalId":"pos-7","greetingText":"Привет","roundingRule":"Down","greetingPromoImages":["a","b"],)"
           R"("currentIikoScreen":"OrderEditScreen","orderOpened":true,"order":{"orderItems":[)" +
           lines + R"(],"id":"order-1","number":"142","loyalty":{"recommendations":[)" +
           recommendations + R"(],"promotions":[)" + promotions +
           R"(],"anonymousQrData":"https://x","clientPointsTotal":1250,"orderPointsSpent":1.15,"bonusEarnEnabled":true},)"
           R"("client":{"name":"Анна","surname":"И"},"discountAmount":"50.00","status":"New"}})";
}

// Reads the clock only around the whole batch, so the timer's own cost is spread over the runs.
// The count must be above zero, as it is the divisor.
template <class Work>
double nsPerRun(Work work, int runs) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) work();
    return static_cast<double>(timer.nsecsElapsed()) / runs;
}

// Sorts its own copy, leaving the caller's rounds in order. With 15 values it returns index 7, the
// true middle; an even count would give the upper of the two middle values, and an empty vector
// has no valid element to return.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const QByteArray bytes = hundredLineContext();
    volatile qsizetype sink = 0;
    const auto parseOnly = [&] { sink = sink + QJsonDocument::fromJson(bytes).object().size(); };
    const auto decode = [&] {
        // Dereferences order without a check, which relies on the document above containing an
        // "order" object.
        sink = sink + AppContext::fromBytes(bytes).order->orderItems.size();
    };
    const int runs = benchSamples(200, 10);
    nsPerRun(parseOnly, 50);  // warm-up
    nsPerRun(decode, 50);
    std::vector<double> parse, records;
    for (int round = 0; round < 15; ++round) {  // interleaved: both see the same machine load
        parse.push_back(nsPerRun(parseOnly, runs));
        records.push_back(nsPerRun(decode, runs));
    }
    // Nanoseconds become microseconds here; the ratio is unaffected. A parse of 400 us and a
    // decode of 700 us would print 1.75.
    const double parseUs = median(parse) / 1000, decodeUs = median(records) / 1000;
    std::printf(
        "context_decode: %lld bytes, parse %.1f us, parse + records %.1f us (median of 15 rounds "
        "of %d)\n",
        static_cast<long long>(bytes.size()), parseUs, decodeUs, runs);
    std::printf("context_decode: ratio %.2f (goal <= 2.0)\n", decodeUs / parseUs);
    return 0;
}
