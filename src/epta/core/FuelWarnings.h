#pragma once

#include "Consumption.h"
#include "FuelHistory.h"

#include <QStringList>
#include <vector>

namespace epta {

// Warnings that catch fuel going missing, each weighing a supply against what came before it in time:
//  - a consumption far from the vehicle's own (the median of its last supplies of the same material);
//  - more litres than the vehicle ever took of that material;
//  - an odometer that went further than the time since the plate's previous supply allows;
//  - a unit price off the median the station charged for the product in the month before;
//  - a material none of the vehicle's last supplies was.
// Like the line's other warnings they never make it invalid; each one needs enough history to speak.
class FuelWarnings {
public:
    enum class Kind { Consumption, Quantity, Odometer, Price, Material };
    struct Finding {
        Kind kind;
        QString text; // beginning with "- Aviso: "
    };
    // The warnings of `supply`, in the order above; `materialName` names its material.
    static std::vector<Finding> findings(const FuelSupply& supply, const FuelHistory& history,
                                         const QString& materialName);
    // Their texts.
    static QStringList check(const FuelSupply& supply, const FuelHistory& history,
                             const QString& materialName);

    // The least history a warning weighs.
    static constexpr int kLeastHistory = 5;
    // Consumption: the median of this many earlier supplies that have one; km/l below this part of it, or
    // l/h above the other, is a loss.
    static constexpr int kConsumptionSupplies = 10;
    static constexpr double kLowKmPerLitre = 0.70;
    static constexpr double kHighLitresPerHour = 1.30;
    // Quantity: more than this many times the largest of this many earlier supplies.
    static constexpr int kQuantitySupplies = 50;
    static constexpr double kQuantityFactor = 1.25;
    // Odometer: more than this many km per hour since the previous supply, plus this many km.
    static constexpr double kKmPerHour = 120;
    static constexpr double kKmAllowed = 100;
    // Price: further than this part from the median of this many days before.
    static constexpr double kPriceTolerance = 0.10;
    static constexpr int kPriceDays = 30;
    // Material: none of this many earlier supplies.
    static constexpr int kMaterialSupplies = 20;

    static QString consumptionText(const Consumption& consumption, double median);
    static QString quantityText(double litres, double largest);
    static QString odometerText(double distance, double hours);
    static QString priceText(double unitPrice, double median);
    static QString materialText(qint64 material, const QString& name, int supplies);
    // The middle value, or the mean of the two middle ones; `values` must not be empty.
    static double median(std::vector<double> values);

private:
    static std::optional<QString> consumptionWarning(const FuelSupply& supply,
                                                     const std::vector<const FuelSupply*>& sameMaterial);
    static std::optional<QString> quantityWarning(const FuelSupply& supply,
                                                  const std::vector<const FuelSupply*>& sameMaterial);
    static std::optional<QString> odometerWarning(const FuelSupply& supply,
                                                  std::span<const FuelSupply> before);
    static std::optional<QString> priceWarning(const FuelSupply& supply, const FuelHistory& history);
    static std::optional<QString> materialWarning(const FuelSupply& supply,
                                                  std::span<const FuelSupply> before,
                                                  const QString& materialName);
};

} // namespace epta
